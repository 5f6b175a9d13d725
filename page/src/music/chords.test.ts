import { describe, expect, it } from "vitest";
import {
  chordFit,
  chordName,
  chordOfBar,
  chordPitchClasses,
  fitProgression,
  followChords,
  onEighth,
  snapToChord,
} from "./chords";
import { cleanNotes } from "./cleanNotes";
import { generators } from "./generators";
import type { Note } from "./notes";
import {
  majorProgressions,
  minorProgressions,
  type Progression,
} from "./progressions";
import { barChoices } from "./parts";
import { mulberry32 } from "../test/random";

const cMajor = { root: 0, scale: "major" as const };
const aMinor = { root: 9, scale: "minor" as const };
const note = (p: number, s: number, d = 0.25): Note => ({ p, s, d, v: 100 });

describe("chord tones", () => {
  it.each<[object, number, number[]]>([
    [cMajor, 0, [0, 4, 7]],
    [cMajor, 4, [7, 11, 2]],
    [cMajor, 6, [11, 2, 5]],
    [aMinor, 5, [5, 9, 0]],
    [{ root: 9, scale: "harm" }, 4, [4, 8, 11]],
    [cMajor, 7, [0, 4, 7]],
  ])("%o degree %i has the pitch classes %j", (key, degree, classes) => {
    expect(chordPitchClasses(key as typeof cMajor, degree)).toEqual(classes);
  });

  it("names chords by their triads", () => {
    expect([0, 5, 2, 6, 1].map((d) => chordName(aMinor, d))).toEqual([
      "Am",
      "F",
      "C",
      "G",
      "Bdim",
    ]);
    expect(chordName({ root: 9, scale: "harm" }, 2)).toBe("Caug");
    expect(chordName(cMajor, 4)).toBe("G");
  });

  it("reads the bar's chord from a four-bar cycle", () => {
    const progression: Progression = [0, 5, 2, 6];
    expect([0, 1, 5, 7, -1].map((b) => chordOfBar(progression, b))).toEqual([
      0, 5, 5, 6, 6,
    ]);
  });

  it.each([
    [60, 60],
    [61, 60],
    [62, 60], // a tie between 60 and 64 goes down
    [63, 64],
    [66, 67],
    [70, 72],
    [71, 72],
  ])("snaps %i to %i on C major's tonic", (pitch, snapped) => {
    expect(snapToChord(cMajor, 0, pitch)).toBe(snapped);
  });

  it.each([
    [0, true],
    [0.5, true],
    [3.5, true],
    [0.25, false],
    [1.75, false],
    [1 / 3, false],
    [0.5000001, true],
  ])("counts beat %d on an eighth line: %s", (beat, on) => {
    expect(onEighth(beat)).toBe(on);
  });
});

describe("followChords", () => {
  it("moves eighth-line and longest notes to the bar's chord and leaves passing sixteenths", () => {
    const notes = [
      note(62, 0), // eighth line: D → C (tie goes down)
      note(65, 0.25), // passing sixteenth stays
      note(69, 0.75, 2), // the bar's longest note: A → G
      note(62, 4), // bar 1, chord F A C: D → C
      note(71, 4.5), // B → C
    ];
    expect(followChords(cMajor, [0, 3, 0, 0], notes).map((n) => n.p)).toEqual([
      60, 65, 67, 60, 72,
    ]);
  });

  it("returns new records and keeps every other member", () => {
    const notes = [{ ...note(61, 0), extra: 1 }];
    const moved = followChords(cMajor, [0, 0, 0, 0], notes);
    expect(moved).toEqual([{ ...notes[0], p: 60 }]);
    expect(moved[0]).not.toBe(notes[0]);
    expect(notes[0].p).toBe(61);
  });
});

describe("chordFit", () => {
  it("counts only notes on eighth lines, each against its own bar's chord", () => {
    const notes = [
      note(60, 0), // C on C: tone
      note(62, 0.5), // D on C: not
      note(61, 0.25), // off the eighth lines
      note(65, 4), // F on F: tone
      note(67, 4.5), // G on F: not
    ];
    expect(chordFit(cMajor, [0, 3, 0, 0], notes)).toEqual({
      onEighths: 4,
      chordTones: 2,
    });
  });
});

describe("fitProgression", () => {
  // Made on their own, these parts draw one progression and play nothing but its
  // chords, so the fit must find the one they drew.
  it.each(["chords", "arp", "stabs", "offbass"] as const)(
    "finds the progression a %s drew, in every scale",
    (part) => {
      for (const [scale, table] of [
        ["minor", minorProgressions],
        ["phryg", minorProgressions],
        ["major", majorProgressions],
      ] as const) {
        for (let i = 0; i < table.length; i++) {
          const key = { root: 4, scale };
          const notes = cleanNotes(
            generators[part]({ ...key, bars: 4, progression: table[i] }),
            16,
          );
          expect(fitProgression({ ...key, notes })).toBe(table[i]);
        }
      }
    },
  );

  it("gives the table's first progression without notes", () => {
    expect(fitProgression({ ...aMinor, notes: [] })).toBe(minorProgressions[0]);
    expect(fitProgression({ ...cMajor, notes: [] })).toBe(majorProgressions[0]);
  });

  it("gives a bass held on A the first progression whose chords hold A most", () => {
    const bass = [0, 1, 2, 3].map((bar) => note(45, 4 * bar + 0.5, 3));
    // A is in A minor, D minor and F major: [0, 3, 5, 4] and [0, 5, 3, 4] hold it in three bars.
    expect(fitProgression({ ...aMinor, notes: bass })).toEqual([0, 3, 5, 4]);
  });

  it("always answers one of the key's own progressions", () => {
    const random = mulberry32(5);
    for (const bars of barChoices) {
      const notes = generators.lead({ ...aMinor, bars }, random);
      expect(minorProgressions).toContain(fitProgression({ ...aMinor, notes }));
    }
  });
});
