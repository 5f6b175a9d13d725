import { useEffect, useLayoutEffect, useRef, type PointerEvent } from "react";
import type { Note } from "../../music/notes";
import { cssPixelContext } from "./canvasContext";
import {
  drawVelocityLane,
  laneBeat,
  laneScale,
  laneVelocity,
  stemAt,
  type LaneScale,
} from "./velocityLane";

/** A point on the velocity lane: the beat and the velocity under the pointer. */
export interface LanePoint {
  beat: number;
  velocity: number;
}

/** Properties of the velocity lane. */
export interface VelocityLaneProps {
  notes: readonly Note[];
  bars: number;
  drums: boolean;
  selection: readonly number[];
  color: string;
  /** The roll's zoom and scroll position, which the lane follows so stems stay under notes. */
  zoom: number;
  scrollLeft: number;
  /** A press: on a note's stem (its index) or between stems (-1). */
  onPress: (point: LanePoint, stem: number) => void;
  onDrag: (point: LanePoint) => void;
  onRelease: (point: LanePoint) => void;
}

/** The velocities of the edited notes as stems under the roll, set by dragging. */
export function VelocityLane(props: VelocityLaneProps) {
  const { notes, bars, drums, selection, color } = props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const pressed = useRef(false);

  useLayoutEffect(() => {
    if (scrollerRef.current !== null)
      scrollerRef.current.scrollLeft = props.scrollLeft;
  }, [props.scrollLeft, props.zoom]);

  const scaleOf = (canvas: HTMLCanvasElement): LaneScale =>
    laneScale(canvas.clientWidth, canvas.clientHeight, bars, drums);

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas === null ? null : cssPixelContext(canvas);
    if (canvas === null || ctx === null) return;
    drawVelocityLane(
      ctx,
      scaleOf(canvas),
      canvas.clientWidth,
      notes,
      selection,
      color,
    );
  });

  const pointOf = (event: PointerEvent<HTMLCanvasElement>) => {
    const canvas = event.currentTarget;
    const box = canvas.getBoundingClientRect();
    const scale = scaleOf(canvas);
    const x = event.clientX - box.left;
    const point = {
      beat: laneBeat(scale, x),
      velocity: laneVelocity(scale, event.clientY - box.top),
    };
    return { point, stem: stemAt(scale, notes, x) };
  };

  return (
    <div className="lane-scroll" ref={scrollerRef}>
      <canvas
        ref={canvasRef}
        className="velocity-lane"
        style={{ width: `${props.zoom * 100}%` }}
        role="application"
        aria-label="Velocities"
        onPointerDown={(event) => {
          if (event.button !== 0) return;
          event.currentTarget.setPointerCapture?.(event.pointerId);
          pressed.current = true;
          const { point, stem } = pointOf(event);
          props.onPress(point, stem);
        }}
        onPointerMove={(event) => {
          if (pressed.current) props.onDrag(pointOf(event).point);
        }}
        onPointerUp={(event) => {
          if (!pressed.current) return;
          pressed.current = false;
          props.onRelease(pointOf(event).point);
        }}
      />
    </div>
  );
}
