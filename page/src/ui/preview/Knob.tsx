import {
  useRef,
  type KeyboardEvent,
  type PointerEvent,
  type WheelEvent,
} from "react";
import {
  formatPercent,
  knobAngle,
  knobArc,
  knobDragValue,
  knobKeyValue,
  knobSnap,
  knobStartAngle,
  knobSweep,
  knobWheelDelta,
  knobWheelTurn,
  type KnobMotion,
} from "./knobMath";

/** Properties of a knob. */
export interface KnobProps {
  label: string;
  /** 0..1. */
  value: number;
  /** A new value, and whether a drag, a wheel or key step, or a reset gave it. */
  onChange: (value: number, motion: KnobMotion) => void;
  /** The end of a drag: the press was released. */
  onRelease?: () => void;
  /** The value a double-click restores. */
  defaultValue: number;
  /** The value's display text; a percentage by default. */
  format?: (value: number) => string;
  /** Equal steps the range is cut into, for a knob that moves only between them; a key moves at least one. */
  steps?: number;
  /** Why the knob does not apply here: it is then shown dimmed with this as its title, and takes no input. */
  inactive?: string;
}

/** A rotary control: drag up or down, turn the wheel, use the arrow keys, double-click to reset. */
export function Knob(props: KnobProps) {
  const {
    label,
    value,
    onChange,
    onRelease,
    defaultValue,
    format = formatPercent,
    steps,
    inactive,
  } = props;
  const drag = useRef<{ y: number; value: number } | null>(null);
  const wheel = useRef({ from: value, raw: value });
  const angle = knobAngle(value);
  const radians = (angle * Math.PI) / 180;
  const text = format(value);
  const release = () => {
    if (drag.current === null) return;
    drag.current = null;
    onRelease?.();
  };
  const handlers = {
    onPointerDown: (event: PointerEvent<SVGSVGElement>) => {
      event.currentTarget.setPointerCapture(event.pointerId);
      drag.current = { y: event.clientY, value };
    },
    onPointerMove: (event: PointerEvent<SVGSVGElement>) => {
      const start = drag.current;
      if (start === null) return;
      const { clientY, shiftKey } = event;
      const raw = knobDragValue(start.value, start.y, clientY, shiftKey);
      onChange(knobSnap(raw, steps), "drag");
    },
    onPointerUp: release,
    onPointerCancel: release,
    onDoubleClick: () => onChange(defaultValue, "reset"),
    onWheel: (event: WheelEvent<SVGSVGElement>) => {
      const { deltaX, deltaY, shiftKey } = event;
      const delta = knobWheelDelta(deltaX, deltaY, shiftKey);
      wheel.current = knobWheelTurn(
        wheel.current,
        value,
        delta,
        shiftKey,
        steps,
      );
      onChange(wheel.current.from, "step");
    },
    onKeyDown: (event: KeyboardEvent<SVGSVGElement>) => {
      const next = knobKeyValue(value, event.key, event.shiftKey, steps);
      if (next === null) return;
      event.preventDefault();
      onChange(next, "step");
    },
  };

  return (
    <div
      className={inactive === undefined ? "knob" : "knob off"}
      title={inactive ?? `${label}: ${text} (double-click to reset)`}
    >
      <svg
        viewBox="0 0 36 36"
        width="34"
        height="34"
        role="slider"
        tabIndex={inactive === undefined ? 0 : -1}
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(100 * value)}
        aria-valuetext={text}
        aria-disabled={inactive === undefined ? undefined : true}
        {...(inactive === undefined ? handlers : {})}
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
