import { backingSize } from "./layout";

/**
 * The canvas's 2D context, ready to draw in CSS pixels at its displayed size: its backing
 * store matches that size times the device pixel ratio. Assigning a size clears and
 * reallocates the store, so only a real change does it. Null without a 2D context.
 */
export function cssPixelContext(
  canvas: HTMLCanvasElement,
): CanvasRenderingContext2D | null {
  const ctx = canvas.getContext("2d");
  if (ctx === null) return null;
  const ratio = window.devicePixelRatio || 1;
  const backing = backingSize(canvas.clientWidth, canvas.clientHeight, ratio);
  if (canvas.width !== backing.width) canvas.width = backing.width;
  if (canvas.height !== backing.height) canvas.height = backing.height;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  return ctx;
}
