import { describe, expect, it } from "vitest";
import { drawRoll, type RollContext } from "./draw";

interface Call {
  method: string;
  args: unknown[];
  fillStyle: unknown;
}

function recorder(): { ctx: RollContext; calls: Call[] } {
  const calls: Call[] = [];
  const ctx = {
    fillStyle: "" as RollContext["fillStyle"],
    strokeStyle: "" as RollContext["strokeStyle"],
    lineWidth: 1,
    font: "",
    textBaseline: "alphabetic" as CanvasTextBaseline,
    fillRect: (...args: unknown[]) =>
      void calls.push({ method: "fillRect", args, fillStyle: ctx.fillStyle }),
    strokeRect: (...args: unknown[]) =>
      void calls.push({ method: "strokeRect", args, fillStyle: ctx.fillStyle }),
    fillText: (...args: unknown[]) =>
      void calls.push({ method: "fillText", args, fillStyle: ctx.fillStyle }),
  };
  return { ctx, calls };
}

const options = { root: 9, scale: "minor" as const, bars: 4 };

describe("drawRoll", () => {
  it("shows only the background and the empty message without notes, even while playing", () => {
    const { ctx, calls } = recorder();
    const geometry = drawRoll(ctx, {
      width: 600,
      height: 300,
      notes: [],
      options,
      position: 3,
    });
    expect(geometry).toBeNull();
    expect(calls).toEqual([
      { method: "fillRect", args: [0, 0, 600, 300], fillStyle: "#0b0c0f" },
      {
        method: "fillText",
        args: ["No notes yet: press Generate", 16, 28],
        fillStyle: "#666",
      },
    ]);
    expect(ctx.font).toBe("14px system-ui");
  });

  it("paints background, rows, grid, notes and then the playhead", () => {
    const { ctx, calls } = recorder();
    drawRoll(ctx, {
      width: 680,
      height: 380,
      notes: [{ p: 60, s: 1, d: 2, v: 127 }],
      options,
      position: 2.5,
    });
    const fills = calls.filter((c) => c.method === "fillRect");
    expect(fills[0].args).toEqual([0, 0, 680, 380]);
    // Five rows, three of them tinted scale tones: eight fills, then 65 grid lines.
    const rows = fills.slice(1, 9);
    expect(rows[0]).toEqual({
      method: "fillRect",
      args: [40, 0, 640, 76],
      fillStyle: "#15171c",
    });
    expect(rows[1].fillStyle).toBe("rgba(198,255,61,.04)");
    const grid = fills.slice(9, 9 + 65);
    expect(grid.every((c) => c.args[2] === 1 && c.args[3] === 380)).toBe(true);
    const [noteFill, playhead] = fills.slice(9 + 65);
    expect(noteFill).toEqual({
      method: "fillRect",
      args: [80, 153, 79, 74],
      fillStyle: "rgba(198, 255, 61, 0.95)",
    });
    expect(playhead).toEqual({
      method: "fillRect",
      args: [140, 0, 2, 380],
      fillStyle: "#3dd9ff",
    });
    expect(calls.filter((c) => c.method === "strokeRect")).toHaveLength(1);
    expect(ctx.strokeStyle).toBe("#0b0c0f");
    expect(calls.filter((c) => c.method === "fillText")).toHaveLength(5);
  });

  it("draws no playhead when the preview reports no position", () => {
    const { ctx, calls } = recorder();
    drawRoll(ctx, {
      width: 680,
      height: 380,
      notes: [{ p: 60, s: 0, d: 1, v: 100 }],
      options,
      position: null,
    });
    expect(calls.some((c) => c.fillStyle === "#3dd9ff")).toBe(false);
  });
});

describe("drawRoll with other layers", () => {
  it("spans their pitches and paints them faintly in their colour, without outlines, under the edited notes", () => {
    const { ctx, calls } = recorder();
    const geometry = drawRoll(ctx, {
      width: 640,
      height: 300,
      notes: [{ p: 60, s: 0, d: 1, v: 127 }],
      options,
      position: null,
      rgb: [255, 92, 200],
      under: [{ notes: [{ p: 40, s: 2, d: 1, v: 100 }], rgb: [255, 159, 61] }],
    });
    expect([geometry?.low, geometry?.high]).toEqual([38, 62]);
    const fills = calls.map((c) => String(c.fillStyle));
    const under = fills.indexOf("rgba(255, 159, 61, 0.3)");
    const edited = fills.findIndex((f) => f.startsWith("rgba(255, 92, 200,"));
    expect(under).toBeGreaterThan(0);
    expect(edited).toBeGreaterThan(under);
    expect(calls[under + 1].method).toBe("fillRect");
    expect(calls[edited + 1].method).toBe("strokeRect");
    expect(calls.filter((c) => c.method === "strokeRect")).toHaveLength(1);
  });

  it("draws the rows for other layers even when the edited one has no notes", () => {
    const { ctx } = recorder();
    const geometry = drawRoll(ctx, {
      width: 640,
      height: 300,
      notes: [],
      options,
      position: null,
      under: [{ notes: [{ p: 50, s: 0, d: 1, v: 100 }], rgb: [255, 159, 61] }],
    });
    expect(geometry?.low).toBe(48);
  });
});
