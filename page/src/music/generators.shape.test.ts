import { describe, expect, it } from "vitest";
import { chordFit, onEighth } from "./chords";
import { cleanNotes } from "./cleanNotes";
import { drum, isDrumNote } from "./drums";
import { generators } from "./generators";
import type { Note } from "./notes";
import { isDrumPart, partIds, type PartId } from "./parts";
import type { Progression } from "./progressions";
import { inScale, scaleIds } from "./scales";
import { defaultShape, type Shape } from "./shape";
import { mulberry32 } from "../test/random";

const progression: Progression = [0, 5, 2, 6];

/** A shape drawn from a seeded source: any amount 0..1 and any whole register. */
function anyShape(seed: number): Shape {
  const random = mulberry32(seed ^ 0x51ab);
  return {
    density: random(),
    complexity: random(),
    register: Math.floor(random() * 5) - 2,
    gate: random(),
    accent: random(),
  };
}

const make = (
  part: PartId,
  seed: number,
  shape: Shape | undefined,
  extra: { progression?: Progression; bars?: number; root?: number } = {},
) =>
  generators[part](
    {
      root: extra.root ?? 9,
      scale: scaleIds[seed % scaleIds.length],
      bars: extra.bars ?? 8,
      seed,
      ...(shape === undefined ? {} : { shape }),
      ...(extra.progression === undefined
        ? {}
        : { progression: extra.progression }),
    },
    mulberry32(seed),
  );

describe("the Shape controls", () => {
  it.each(partIds)(
    "%s gives exactly the same notes with the default shape as with none",
    (part) => {
      for (let seed = 0; seed < 40; seed++)
        for (const given of [undefined, progression]) {
          const extra = { progression: given, bars: [2, 4, 8, 16][seed % 4] };
          expect(make(part, seed, { ...defaultShape }, extra)).toEqual(
            make(part, seed, undefined, extra),
          );
        }
    },
  );

  it.each(partIds)(
    "%s stays clean, in key and on the keyboard with any shape",
    (part) => {
      const problems: string[] = [];
      for (let seed = 0; seed < 300; seed++) {
        const shape = anyShape(seed);
        const root = seed % 12;
        const scale = scaleIds[seed % scaleIds.length];
        const notes = make(part, seed, shape, { root, bars: 4 });
        const where = `seed ${seed} ${JSON.stringify(shape)}`;
        if (cleanNotes(notes, 16).length !== notes.length)
          problems.push(`${where}: cleaning dropped notes`);
        for (const note of notes) {
          if (note.p < 0 || note.p > 127 || note.v < 1 || note.v > 127)
            problems.push(`${where}: ${JSON.stringify(note)}`);
          if (!isDrumPart(part) && !inScale({ root, scale }, note.p))
            problems.push(`${where}: ${note.p} out of key`);
          if (isDrumPart(part) && !isDrumNote(note.p))
            problems.push(`${where}: ${note.p} off the lanes`);
        }
      }
      expect(problems).toEqual([]);
    },
  );

  it.each(["lead", "acid"] as const)(
    "%s still puts every eighth-line note on its bar's chord in a stack, with any shape",
    (part) => {
      for (let seed = 0; seed < 200; seed++) {
        const notes = make(part, seed, anyShape(seed), { progression });
        const key = { root: 9, scale: scaleIds[seed % scaleIds.length] };
        const fit = chordFit(key, progression, notes);
        expect(fit.chordTones).toBe(fit.onEighths);
      }
    },
  );

  it.each(["arp", "offbass", "chords", "stabs"] as const)(
    "%s still plays only its bar's chord tones in a stack, with any shape",
    (part) => {
      for (let seed = 0; seed < 200; seed++) {
        const notes = make(part, seed, anyShape(seed), { progression });
        const key = { root: 9, scale: scaleIds[seed % scaleIds.length] };
        const onLines = notes.filter((note) => onEighth(note.s));
        const fit = chordFit(key, progression, onLines);
        if (fit.onEighths === 0) continue;
        // The arp's shapes and the stabs' voicings hold a seventh or a sixth besides
        // the triad, as they always have; everything else is a chord tone.
        const floor = part === "arp" || part === "stabs" ? 0.6 : 1;
        expect(fit.chordTones / fit.onEighths).toBeGreaterThanOrEqual(floor);
      }
    },
  );

  it("never touches the drums' four on the floor", () => {
    for (let seed = 0; seed < 300; seed++) {
      const notes = make("drums", seed, anyShape(seed));
      for (let beat = 0; beat < 32; beat++)
        expect(notes).toContainEqual({
          p: drum.kick,
          s: beat,
          d: 0.25,
          v: 120,
        });
    }
  });

  // Turning a control reshapes the same idea: the same seed keeps the onsets of a
  // sparser setting when it is made denser, rather than drawing a new pattern.
  it.each(partIds)(
    "%s keeps every onset of a sparser setting when made denser",
    (part) => {
      const onsets = (notes: readonly Note[]) =>
        new Set(
          notes.map((note) => `${note.s}/${isDrumPart(part) ? note.p : ""}`),
        );
      for (let seed = 0; seed < 60; seed++) {
        const at = (density: number) =>
          onsets(make(part, seed, { ...defaultShape, density }));
        const levels = [0, 0.25, 0.5, 0.75, 1].map(at);
        for (let i = 1; i < levels.length; i++)
          for (const onset of levels[i - 1])
            expect(levels[i].has(onset), `seed ${seed}: ${onset}`).toBe(true);
      }
    },
  );
});
