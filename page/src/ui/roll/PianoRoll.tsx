import { useEffect, useRef } from "react";
import type { Note } from "../../music/notes";
import { drawRoll, type RollLayer } from "./draw";
import { backingSize, type Rgb, type RollOptions } from "./layout";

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
}

/** A displayed size in CSS pixels. */
interface Size {
  width: number;
  height: number;
}

/** Draws the roll once at the canvas's current displayed size, resizing its backing store only when that changed. */
function paint(canvas: HTMLCanvasElement, props: PianoRollProps): Size {
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  const ctx = canvas.getContext("2d");
  if (ctx === null) return { width, height };
  const ratio = window.devicePixelRatio || 1;
  const backing = backingSize(width, height, ratio);
  // Assigning the size clears and reallocates the store, so only a real change does it.
  if (canvas.width !== backing.width) canvas.width = backing.width;
  if (canvas.height !== backing.height) canvas.height = backing.height;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  drawRoll(ctx, {
    width,
    height,
    notes: props.notes,
    options: props.options,
    position: props.getPosition(),
    rgb: props.rgb,
    under: props.under,
  });
  return { width, height };
}

/** The pattern on a canvas: rows per pitch, the whole pattern across, a playhead while the preview plays. */
export function PianoRoll(props: PianoRollProps) {
  const { notes, options, getPosition, playing, rgb, under } = props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const drawnSize = useRef<Size>({ width: -1, height: -1 });

  // One size watcher for the roll's lifetime. It draws the latest inputs, and only
  // for a real change: an observer reports every element once when it starts
  // watching, which would otherwise repeat the drawing just made.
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
  }, []);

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
  }, [notes, options, getPosition, playing, rgb, under]);

  return (
    // A bare canvas has no role, so screen readers skip its label; as an image they announce it.
    <canvas
      ref={canvasRef}
      className="roll"
      role="img"
      aria-label="Piano roll preview"
    />
  );
}
