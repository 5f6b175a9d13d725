import { describe, expect, it } from "vitest";
import { chordFit, chordPitchClasses, onEighth } from "./chords";
import { generators } from "./generators";
import { wrap } from "./notes";
import { melodicPartIds, type PartId } from "./parts";
import { drawProgression, type Progression } from "./progressions";
import { scaleIds } from "./scales";
import { mulberry32 } from "../test/random";

const aMinor = { root: 9, scale: "minor" as const };
const progression: Progression = [0, 5, 2, 6];

// The page gives a lone layer's generator the progression it drew itself, so drawing
// outside and passing it in must give exactly the notes of a part made on its own.
const drawsItsOwn: readonly PartId[] = [
  "arp",
  "offbass",
  "reese",
  "chords",
  "stabs",
];

describe("generators given a progression", () => {
  it.each(drawsItsOwn)(
    "%s makes the same notes with the progression drawn outside from the same stream",
    (part) => {
      for (const scale of scaleIds) {
        for (let seed = 0; seed < 20; seed++) {
          const request = { root: 2, scale, bars: 8 };
          const outside = mulberry32(seed);
          const drawn = drawProgression(request, outside);
          expect(
            generators[part]({ ...request, progression: drawn }, outside),
          ).toEqual(generators[part](request, mulberry32(seed)));
        }
      }
    },
  );

  // Bar 0 plays chord 0 in both; bars 1 to 3 differ.
  const overChords = (part: PartId, chords: Progression) =>
    generators[part](
      { ...aMinor, bars: 4, progression: chords },
      mulberry32(3),
    );

  it.each(melodicPartIds)(
    "%s plays other notes over another progression",
    (part) => {
      expect(overChords(part, progression)).not.toEqual(
        overChords(part, [0, 3, 5, 4]),
      );
    },
  );

  it("drums play the same hits over any progression", () => {
    expect(overChords("drums", progression)).toEqual(
      overChords("drums", [0, 3, 5, 4]),
    );
  });

  it.each(["bass", "rumble"] as const)(
    "%s moves with each bar's chord root in the octave nearest the key's root",
    (part) => {
      const notes = generators[part](
        { ...aMinor, bars: 2, progression },
        mulberry32(1),
      );
      // Bar 1 plays chord 5, F, four semitones below A: the line's main pitch moves
      // there, and every note of the bar is a tone of F major.
      const bar = (b: number) =>
        notes.filter((n) => Math.floor(n.s / 4) === b).map((n) => n.p);
      const commonest = (b: number) => {
        const pitches = bar(b);
        const count = (p: number) => pitches.filter((q) => q === p).length;
        return pitches.reduce((a, p) => (count(p) > count(a) ? p : a));
      };
      expect(commonest(1) - commonest(0)).toBe(-4);
      for (const p of bar(1))
        expect(chordPitchClasses(aMinor, 5)).toContain(wrap(p, 12));
    },
  );

  it.each(["lead", "acid"] as const)(
    "%s puts every eighth-line note on its bar's chord and keeps its rhythm",
    (part) => {
      for (let seed = 0; seed < 20; seed++) {
        const request = { ...aMinor, bars: 8 };
        const alone = generators[part](request, mulberry32(seed));
        const stacked = generators[part](
          { ...request, progression },
          mulberry32(seed),
        );
        expect(stacked.map((n) => [n.s, n.d, n.v])).toEqual(
          alone.map((n) => [n.s, n.d, n.v]),
        );
        const fit = chordFit(aMinor, progression, stacked);
        expect(fit.chordTones).toBe(fit.onEighths);
        expect(stacked.filter((n) => onEighth(n.s)).length).toBe(fit.onEighths);
      }
    },
  );

  it.each(drawsItsOwn)("%s follows the given progression", (part) => {
    const notes = generators[part](
      { ...aMinor, bars: 4, progression },
      mulberry32(9),
    );
    const fit = chordFit(aMinor, progression, notes);
    expect(fit.chordTones / fit.onEighths).toBeGreaterThanOrEqual(
      part === "reese" ? 0.5 : 1,
    );
  });
});
