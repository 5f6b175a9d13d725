import { beforeAll, describe, expect, it } from "vitest";
import { partIds, type PartId } from "./parts";
import type { ShapeControl } from "./shape";
import {
  measureShapeResponse,
  shapeStatistics,
  statisticsOf,
  type ControlResponse,
  type StatisticId,
} from "./shapeResponse";
import { mulberry32 } from "../test/random";

// What each part's controls are meant to do, as page/README.md's table states it: the
// statistics a control moves for that part. A control missing here does not apply.
const moves: Readonly<
  Record<PartId, Partial<Record<ShapeControl, StatisticId[]>>>
> = {
  lead: everything(["offEighths", "distinctBeats"]),
  acid: everything(["offEighths", "distinctBeats"]),
  arp: everything(["distinctBeats"]),
  bass: everything(["distinctBeats"]),
  offbass: everything(["distinctBeats"]),
  rumble: everything(["distinctBeats"]),
  reese: everything(["offEighths"]),
  chords: everything(["distinctBeats"]),
  stabs: everything(["offEighths"]),
  drums: {
    density: ["notesPerBar"],
    complexity: ["distinctBeats"],
    accent: ["velocitySpread"],
  },
};

function everything(
  complexity: StatisticId[],
): Partial<Record<ShapeControl, StatisticId[]>> {
  return {
    density: ["notesPerBar"],
    complexity,
    register: ["meanPitch"],
    gate: ["gate"],
    accent: ["velocitySpread"],
  };
}

// The least rise from a control's bottom to its top that counts as a response.
const margins: Readonly<Record<StatisticId, number>> = {
  notesPerBar: 0.8,
  offEighths: 0.15,
  distinctBeats: 1,
  meanPitch: 44,
  gate: 0.3,
  velocitySpread: 12,
};

// Density makes more or fewer notes, and with them each note's room, the number of
// different beats and the mix of velocities change by nature; only the register is held
// to it. The acid line's octave jumps belong to Complexity and lift its mean pitch.
const coupled = (part: PartId, control: ShapeControl, statistic: StatisticId) =>
  (control === "density" && statistic !== "meanPitch") ||
  (part === "acid" && control === "complexity" && statistic === "meanPitch");

const ownControl = (statistic: StatisticId) =>
  (Object.keys(statisticsOf) as ShapeControl[]).find((control) =>
    statisticsOf[control].includes(statistic),
  ) as ShapeControl;

const values = (response: ControlResponse, statistic: StatisticId) =>
  response.map((row) => row[statistic]);

const span = (figures: readonly number[]) =>
  Math.max(...figures) - Math.min(...figures);

describe("shapeStatistics", () => {
  it("measures a small pattern by hand", () => {
    // One bar: two eighths, a sixteenth off the eighths, a chord of two at beat 2.
    const notes = [
      { p: 60, s: 0, d: 0.5, v: 100 },
      { p: 62, s: 0.5, d: 0.25, v: 80 },
      { p: 64, s: 1.25, d: 0.25, v: 120 },
      { p: 60, s: 2, d: 2, v: 90 },
      { p: 67, s: 2, d: 1, v: 90 },
    ];
    expect(shapeStatistics(notes, 1)).toEqual({
      notesPerBar: 5,
      offEighths: 1 / 4,
      // Beats 0 and 1 each hold their own figure, beat 2 a chord.
      distinctBeats: 3,
      meanPitch: 62.6,
      // 0.5/0.5, 0.25/0.75, 0.25/0.75, 2/2, 1/2.
      gate: (1 + 1 / 3 + 1 / 3 + 1 + 0.5) / 5,
      velocitySpread: 120 - 80,
    });
  });

  it("counts a beat that repeats as one figure", () => {
    const beat = (s: number) => ({ p: 48, s, d: 0.2, v: 100 });
    expect(
      shapeStatistics([beat(0), beat(1), beat(2.25)], 1).distinctBeats,
    ).toBe(2);
  });
});

describe("how every part answers its Shape controls, over 120 seeds", () => {
  let measured: ReturnType<typeof measureShapeResponse>;
  beforeAll(() => {
    measured = measureShapeResponse(120, mulberry32);
  }, 60_000);

  const applying = partIds.flatMap((part) =>
    Object.entries(moves[part]).flatMap(([control, statistics]) =>
      statistics.map(
        (statistic) => [part, control as ShapeControl, statistic] as const,
      ),
    ),
  );

  it.each(applying)(
    "%s: %s moves %s one way from bottom to top",
    (part, control, statistic) => {
      const figures = values(measured[part][control], statistic);
      const rise = figures[4] - figures[0];
      expect(rise).toBeGreaterThanOrEqual(margins[statistic]);
      // Every step goes the same way, within 3 % of the whole rise.
      for (let i = 1; i < figures.length; i++)
        expect(figures[i] - figures[i - 1]).toBeGreaterThanOrEqual(
          -0.03 * rise,
        );
    },
  );

  it.each(partIds.filter((part) => moves[part].register !== undefined))(
    "%s moves by whole octaves on Register",
    (part) => {
      const pitches = values(measured[part].register, "meanPitch");
      for (let i = 1; i < pitches.length; i++) {
        // A pitch folded back into 0..127 may take a little off the step.
        expect(pitches[i] - pitches[i - 1]).toBeGreaterThan(11);
        expect(pitches[i] - pitches[i - 1]).toBeLessThan(12.001);
      }
    },
  );

  const sideEffects = applying.flatMap(([part, control]) =>
    applying
      .filter(
        ([other, , statistic]) =>
          other === part &&
          ownControl(statistic) !== control &&
          !coupled(part, control, statistic),
      )
      .map(([, , statistic]) => [part, control, statistic] as const),
  );

  it.each(sideEffects)(
    "%s: %s moves %s less than 15 % of its own range",
    (part, control, statistic) => {
      const own = span(
        values(measured[part][ownControl(statistic)], statistic),
      );
      const moved = span(values(measured[part][control], statistic));
      expect(moved).toBeLessThanOrEqual(0.15 * own);
    },
  );

  it("drums keep their lanes and their register", () => {
    expect(span(values(measured.drums.register, "meanPitch"))).toBe(0);
    expect(span(values(measured.drums.gate, "gate"))).toBe(0);
  });
});
