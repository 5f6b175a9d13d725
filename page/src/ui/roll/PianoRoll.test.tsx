// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../../music/notes";
import {
  canvasCalls,
  resizeObservers,
  sizeCanvases,
} from "../../test/jsdomSetup";
import { PianoRoll } from "./PianoRoll";

const options = { root: 9, scale: "minor" as const, bars: 4 };
const notes: Note[] = [{ p: 60, s: 0, d: 1, v: 100 }];

beforeEach(() => {
  canvasCalls.length = 0;
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("PianoRoll", () => {
  it("renders one labelled canvas of class roll", () => {
    sizeCanvases(600, 300);
    const { container } = render(
      <PianoRoll
        notes={[]}
        options={options}
        getPosition={() => null}
        playing={false}
      />,
    );
    const canvas = container.querySelector("canvas");
    expect(canvas?.className).toBe("roll");
    expect(canvas?.getAttribute("aria-label")).toBe("Piano roll preview");
    // Without a role the label is not announced.
    expect(screen.getByRole("img", { name: "Piano roll preview" })).toBe(
      canvas,
    );
  });

  it("gives a 600 × 300 roll a 1200 × 600 backing store at device pixel ratio 2 and draws in CSS pixels", () => {
    sizeCanvases(600, 300);
    vi.stubGlobal("devicePixelRatio", 2);
    const { container } = render(
      <PianoRoll
        notes={notes}
        options={options}
        getPosition={() => null}
        playing={false}
      />,
    );
    const canvas = container.querySelector("canvas") as HTMLCanvasElement;
    expect([canvas.width, canvas.height]).toEqual([1200, 600]);
    expect(canvasCalls.find((c) => c.method === "setTransform")?.args).toEqual([
      2, 0, 0, 2, 0, 0,
    ]);
    expect(canvasCalls.find((c) => c.method === "fillRect")?.args).toEqual([
      0, 0, 600, 300,
    ]);
    // Grid lines stay 1 CSS pixel wide; the transform doubles them on screen.
    const grid = canvasCalls.filter(
      (c) => c.method === "fillRect" && c.args[2] === 1,
    );
    expect(grid).toHaveLength(65);
  });

  it("redraws and resizes the backing store only when the size really changes", () => {
    sizeCanvases(600, 300);
    const { container } = render(
      <PianoRoll
        notes={notes}
        options={options}
        getPosition={() => null}
        playing={false}
      />,
    );
    const canvas = container.querySelector("canvas") as HTMLCanvasElement;
    const widthSet = vi.spyOn(canvas, "width", "set");
    const observer = resizeObservers[resizeObservers.length - 1];
    const calls = canvasCalls.length;
    act(() => observer.resize());
    expect(widthSet).not.toHaveBeenCalled();
    // The report an observer gives when it starts watching redraws nothing.
    expect(canvasCalls).toHaveLength(calls);
    sizeCanvases(800, 300);
    act(() => observer.resize());
    expect(widthSet).toHaveBeenCalledWith(800);
  });

  it("redraws on every animation frame while playing, with the playhead, and stops when it ends", () => {
    sizeCanvases(680, 380);
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
      frames.push(cb);
      return frames.length;
    });
    const cancel = vi.fn();
    vi.stubGlobal("cancelAnimationFrame", cancel);
    let position: number | null = 2;
    const getPosition = () => position;
    const { rerender } = render(
      <PianoRoll
        notes={notes}
        options={options}
        getPosition={getPosition}
        playing
      />,
    );
    const playheads = () =>
      canvasCalls
        .filter((c) => c.method === "fillRect" && c.fillStyle === "#3dd9ff")
        .map((c) => c.args[0]);
    expect(playheads()).toEqual([120]);
    position = 3;
    act(() => frames[frames.length - 1](0));
    expect(playheads()).toEqual([120, 160]);
    expect(frames).toHaveLength(2);

    position = null;
    rerender(
      <PianoRoll
        notes={notes}
        options={options}
        getPosition={getPosition}
        playing={false}
      />,
    );
    expect(cancel).toHaveBeenCalledWith(2);
    // Drawn once more without the playhead, and no new frame requested.
    expect(playheads()).toEqual([120, 160]);
    expect(frames).toHaveLength(2);
  });

  it("stops watching its size when it goes away", () => {
    sizeCanvases(600, 300);
    const { unmount } = render(
      <PianoRoll
        notes={notes}
        options={options}
        getPosition={() => null}
        playing={false}
      />,
    );
    const observer = resizeObservers[resizeObservers.length - 1];
    unmount();
    expect(observer.targets.size).toBe(0);
  });
});
