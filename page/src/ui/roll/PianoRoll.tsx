import {
  useEffect,
  useRef,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import type { Note } from "../../music/notes";
import { drawRoll, editRowCount, type RollLayer } from "./draw";
import { cssPixelContext } from "./canvasContext";
import {
  minEditRowHeight,
  type Rgb,
  type RollGeometry,
  type RollOptions,
} from "./layout";
import { rollTarget, type RollPress, type RollTarget } from "./rollPointer";

/** Properties of the piano roll. */
export interface PianoRollProps {
  /** The notes to draw, already cleaned. */
  notes: readonly Note[];
  /** The key to tint and highlight, and the length in bars that spans the width. */
  options: RollOptions;
  /** The playhead's beat, or null when the preview is not playing. */
  getPosition: () => number | null;
  /** The preview runs: redraw on every animation frame. */
  playing: boolean;
  /** The edited layer's colour; the roll's lime when not given. */
  rgb?: Rgb;
  /** Other sounding layers, drawn faintly under the notes. */
  under?: readonly RollLayer[];
  /** Edit mode: the selected notes and the gestures' handlers; without it the roll only displays. */
  edit?: RollEditing;
  /** Edit mode's horizontal zoom (1: the whole pattern fits), its Ctrl+wheel and its scrolling. */
  view?: RollView;
}

/** An edited roll's view: its zoom, a Ctrl+wheel step and the scroll position it reports. */
export interface RollView {
  zoom: number;
  /** Ctrl+wheel: zoom in (a factor above 1) or out. */
  onZoom: (factor: number) => void;
  onScroll: (left: number) => void;
}

/** The zoom a Ctrl+wheel notch multiplies by (or divides by, turned the other way). */
const wheelZoom = 1.25;

/** What an editable roll reports: presses with what they hit, drags, releases and keys. */
export interface RollEditing {
  selection: readonly number[];
  /** The notes whose pitches set the rows: the pattern before a drag, so its rows stay still. */
  span: readonly Note[];
  onPress: (press: RollPress, target: RollTarget) => void;
  onDrag: (press: RollPress) => void;
  /** `moved` tells a drag from a click: the pointer travelled 3 px or more. */
  onRelease: (press: RollPress, moved: boolean) => void;
  onErase: (index: number) => void;
  onKeyDown: (event: KeyboardEvent<HTMLCanvasElement>) => void;
}

/** How far, in CSS pixels, a press must travel before it is a drag rather than a click. */
const clickSlop = 3;

/** A displayed size in CSS pixels. */
interface Size {
  width: number;
  height: number;
}

/** What a drawing pass leaves behind: the displayed size and the geometry it drew with. */
interface Drawn extends Size {
  geometry: RollGeometry | null;
}

/** Draws the roll once at the canvas's current displayed size, resizing its backing store only when that changed. */
function paint(canvas: HTMLCanvasElement, props: PianoRollProps): Drawn {
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  const ctx = cssPixelContext(canvas);
  if (ctx === null) return { width, height, geometry: null };
  const geometry = drawRoll(ctx, {
    width,
    height,
    notes: props.notes,
    options: props.options,
    position: props.getPosition(),
    rgb: props.rgb,
    under: props.under,
    selection: props.edit?.selection,
    span: props.edit?.span,
  });
  return { width, height, geometry };
}

/** The pattern on a canvas: rows per pitch, the whole pattern across, a playhead while the preview plays. */
export function PianoRoll(props: PianoRollProps) {
  const { notes, options, getPosition, playing, rgb, under, edit, view } =
    props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const drawnSize = useRef<Drawn>({ width: -1, height: -1, geometry: null });
  const pressedAt = useRef<{ x: number; y: number; moved: boolean } | null>(
    null,
  );
  const selection = edit?.selection;
  const editing = edit !== undefined;

  // Ctrl+wheel zooms; React's wheel listeners are passive, so one of its own stops the
  // page from scrolling instead.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (canvas === null || !editing) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey || event.deltaY === 0) return;
      event.preventDefault();
      latest.current.view?.onZoom(event.deltaY < 0 ? wheelZoom : 1 / wheelZoom);
    };
    canvas.addEventListener("wheel", onWheel, { passive: false });
    return () => canvas.removeEventListener("wheel", onWheel);
  }, [editing]);

  // One size watcher per canvas element (Edit mode's canvas sits in a scroller, so it
  // is another element). It draws the latest inputs, and only for a real change: an
  // observer reports every element once when it starts watching, which would
  // otherwise repeat the drawing just made.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (canvas === null || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      const drawn = drawnSize.current;
      if (
        canvas.clientWidth === drawn.width &&
        canvas.clientHeight === drawn.height
      )
        return;
      drawnSize.current = paint(canvas, latest.current);
    });
    observer.observe(canvas);
    return () => observer.disconnect();
  }, [editing]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (canvas === null) return;
    const current: PianoRollProps = {
      notes,
      options,
      getPosition,
      playing,
      rgb,
      under,
      edit: latest.current.edit,
    };
    const draw = () => {
      drawnSize.current = paint(canvas, current);
    };
    draw();
    if (!playing) return;
    let frame = 0;
    const loop = () => {
      draw();
      frame = requestAnimationFrame(loop);
    };
    frame = requestAnimationFrame(loop);
    return () => cancelAnimationFrame(frame);
  }, [notes, options, getPosition, playing, rgb, under, selection]);

  if (edit === undefined)
    return (
      // A bare canvas has no role, so screen readers skip its label; as an image they announce it.
      <canvas
        ref={canvasRef}
        className="roll"
        role="img"
        aria-label="Piano roll preview"
      />
    );

  const pressOf = (event: PointerEvent<HTMLCanvasElement>) => {
    const { geometry } = drawnSize.current;
    const box = event.currentTarget.getBoundingClientRect();
    const x = event.clientX - box.left;
    const y = event.clientY - box.top;
    if (geometry === null) return null;
    return rollTarget(geometry, notes, options, x, y, {
      shift: event.shiftKey,
      alt: event.altKey,
    });
  };

  return (
    <div
      className="roll-scroll"
      onScroll={(event) => view?.onScroll(event.currentTarget.scrollLeft)}
    >
      <canvas
        ref={canvasRef}
        className="roll editing"
        style={{
          width: `${(view?.zoom ?? 1) * 100}%`,
          // Rows never get thinner than minEditRowHeight: a tall range scrolls instead.
          height: `max(100%, ${editRowCount(edit.span, under ?? [], options) * minEditRowHeight}px)`,
        }}
        role="application"
        aria-label="Piano roll, edit mode"
        tabIndex={0}
        onKeyDown={edit.onKeyDown}
        onPointerDown={(event) => {
          if (event.button !== 0) return;
          const hit = pressOf(event);
          if (hit === null) return;
          event.currentTarget.setPointerCapture?.(event.pointerId);
          event.currentTarget.focus();
          pressedAt.current = {
            x: event.clientX,
            y: event.clientY,
            moved: false,
          };
          edit.onPress(hit.press, hit.target);
        }}
        onPointerMove={(event) => {
          const pressed = pressedAt.current;
          if (pressed === null) return;
          const travel = Math.hypot(
            event.clientX - pressed.x,
            event.clientY - pressed.y,
          );
          if (!pressed.moved && travel < clickSlop) return;
          pressed.moved = true;
          const hit = pressOf(event);
          if (hit !== null) edit.onDrag(hit.press);
        }}
        onPointerUp={(event) => {
          const pressed = pressedAt.current;
          pressedAt.current = null;
          const hit = pressOf(event);
          if (pressed !== null && hit !== null)
            edit.onRelease(hit.press, pressed.moved);
        }}
        onDoubleClick={(event) => {
          const { geometry } = drawnSize.current;
          const box = event.currentTarget.getBoundingClientRect();
          if (geometry === null) return;
          const hit = rollTarget(
            geometry,
            notes,
            options,
            event.clientX - box.left,
            event.clientY - box.top,
            { shift: false, alt: false },
          );
          if (hit.target.index >= 0) edit.onErase(hit.target.index);
        }}
      />
    </div>
  );
}
