// What jsdom lacks and the screen uses: a 2D canvas context, ResizeObserver,
// pointer events and pointer capture. Imported by the jsdom tests of the screen;
// production code runs unchanged against these stand-ins.

import { vi } from "vitest";

/** One recorded call on the fake 2D context. */
export interface CanvasCall {
  method: string;
  args: unknown[];
  fillStyle: unknown;
}

/** The calls made on every fake 2D context, newest last; tests may empty it. */
export const canvasCalls: CanvasCall[] = [];

function fakeContext2d(canvas: HTMLCanvasElement) {
  const state = {
    canvas,
    fillStyle: "#000" as unknown,
    strokeStyle: "#000" as unknown,
    lineWidth: 1,
    font: "10px sans-serif",
    textBaseline: "alphabetic",
  };
  const record =
    (method: string) =>
    (...args: unknown[]) =>
      void canvasCalls.push({ method, args, fillStyle: state.fillStyle });
  return Object.assign(state, {
    setTransform: record("setTransform"),
    fillRect: record("fillRect"),
    strokeRect: record("strokeRect"),
    fillText: record("fillText"),
  });
}

const contexts = new WeakMap<HTMLCanvasElement, unknown>();
HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement) {
  if (!contexts.has(this)) contexts.set(this, fakeContext2d(this));
  return contexts.get(this);
} as unknown as HTMLCanvasElement["getContext"];

/** Observers created so far, so tests can report a size change. */
export const resizeObservers: FakeResizeObserver[] = [];

class FakeResizeObserver {
  readonly targets = new Set<Element>();
  constructor(readonly callback: () => void) {
    resizeObservers.push(this);
  }
  observe(target: Element) {
    this.targets.add(target);
  }
  unobserve(target: Element) {
    this.targets.delete(target);
  }
  disconnect() {
    this.targets.clear();
  }
  /** Calls back as the browser does after a size change. */
  resize() {
    if (this.targets.size > 0) this.callback();
  }
}
globalThis.ResizeObserver =
  FakeResizeObserver as unknown as typeof ResizeObserver;

Element.prototype.setPointerCapture ??= function () {};
Element.prototype.releasePointerCapture ??= function () {};

// jsdom has no PointerEvent; a mouse event with a pointer id is all the knobs read.
if (typeof globalThis.PointerEvent === "undefined") {
  class FakePointerEvent extends MouseEvent {
    readonly pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
    }
  }
  globalThis.PointerEvent = FakePointerEvent as unknown as typeof PointerEvent;
}

/** Gives every canvas a displayed size, which jsdom, laying nothing out, leaves at 0; vi.restoreAllMocks() ends it. */
export function sizeCanvases(width: number, height: number): void {
  vi.spyOn(HTMLCanvasElement.prototype, "clientWidth", "get").mockReturnValue(
    width,
  );
  vi.spyOn(HTMLCanvasElement.prototype, "clientHeight", "get").mockReturnValue(
    height,
  );
}
