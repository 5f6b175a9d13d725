import type { PartId } from "../../music/parts";
import {
  defaultShape,
  shapeControls,
  shapeLabels,
  type Shape,
  type ShapeControl,
} from "../../music/shape";
import { Knob } from "../preview/Knob";
import type { KnobMotion } from "../preview/knobMath";
import {
  drumsIgnoreNote,
  formatRegister,
  knobFromShape,
  shapeControlIgnored,
  shapeFromKnob,
  shapeKnobSteps,
} from "../shapeWorkflow";

/** Properties of the Shape row. */
export interface ShapeRowProps {
  shape: Shape;
  /** The part the row acts on: drums dim the controls they ignore. */
  part: PartId;
  /** A control's new value, and how its knob was turned. */
  onChange: (control: ShapeControl, value: number, motion: KnobMotion) => void;
  /** The end of a drag on a control's knob. */
  onRelease: (control: ShapeControl) => void;
}

/** The five Shape knobs in one compact row; Register steps in whole octaves, the others in hundredths. */
export function ShapeRow({ shape, part, onChange, onRelease }: ShapeRowProps) {
  return (
    <div className="shape" role="group" aria-labelledby="shape-title">
      <div id="shape-title" className="shape-title">
        Shape
      </div>
      <div className="knobs">
        {shapeControls.map((control) => {
          const label = shapeLabels[control];
          return (
            <Knob
              key={control}
              label={label}
              value={knobFromShape(control, shape[control])}
              defaultValue={knobFromShape(control, defaultShape[control])}
              steps={shapeKnobSteps(control)}
              {...(control === "register" ? { format: formatRegister } : {})}
              {...(shapeControlIgnored(control, part)
                ? { inactive: drumsIgnoreNote(label) }
                : {})}
              onChange={(knob, motion) =>
                onChange(control, shapeFromKnob(control, knob), motion)
              }
              onRelease={() => onRelease(control)}
            />
          );
        })}
      </div>
    </div>
  );
}
