import { useRef } from "react";
import {
  formatPercent,
  knobAngle,
  knobArc,
  knobDragValue,
  knobKeyValue,
  knobStartAngle,
  knobSweep,
  knobWheelDelta,
  knobWheelValue,
} from "./knobMath";

/** Properties of a knob. */
export interface KnobProps {
  label: string;
  /** 0..1. */
  value: number;
  onChange: (value: number) => void;
  /** The value a double-click restores. */
  defaultValue: number;
  /** The value's display text; a percentage by default. */
  format?: (value: number) => string;
}

/** A rotary control: drag up or down, turn the wheel, use the arrow keys, double-click to reset. */
export function Knob(props: KnobProps) {
  const {
    label,
    value,
    onChange,
    defaultValue,
    format = formatPercent,
  } = props;
  const drag = useRef<{ y: number; value: number } | null>(null);
  const angle = knobAngle(value);
  const radians = (angle * Math.PI) / 180;
  const text = format(value);

  return (
    <div className="knob" title={`${label}: ${text} (double-click to reset)`}>
      <svg
        viewBox="0 0 36 36"
        width="34"
        height="34"
        role="slider"
        tabIndex={0}
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(100 * value)}
        aria-valuetext={text}
        onPointerDown={(event) => {
          event.currentTarget.setPointerCapture(event.pointerId);
          drag.current = { y: event.clientY, value };
        }}
        onPointerMove={(event) => {
          const start = drag.current;
          if (start === null) return;
          onChange(
            knobDragValue(start.value, start.y, event.clientY, event.shiftKey),
          );
        }}
        onPointerUp={() => (drag.current = null)}
        onPointerCancel={() => (drag.current = null)}
        onDoubleClick={() => onChange(defaultValue)}
        onWheel={(event) => {
          const { deltaX, deltaY, shiftKey } = event;
          const delta = knobWheelDelta(deltaX, deltaY, shiftKey);
          onChange(knobWheelValue(value, delta, shiftKey));
        }}
        onKeyDown={(event) => {
          const next = knobKeyValue(value, event.key, event.shiftKey);
          if (next === null) return;
          event.preventDefault();
          onChange(next);
        }}
      >
        <path
          className="knob-track"
          d={knobArc(knobStartAngle, knobStartAngle + knobSweep, 14)}
        />
        <path className="knob-value" d={knobArc(knobStartAngle, angle, 14)} />
        <circle className="knob-cap" cx="18" cy="18" r="9.5" />
        <line
          className="knob-pointer"
          x1="18"
          y1="18"
          x2={18 + 8 * Math.sin(radians)}
          y2={18 - 8 * Math.cos(radians)}
        />
      </svg>
      <span>{label}</span>
    </div>
  );
}
