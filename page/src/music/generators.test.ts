import { describe, expect, it } from "vitest";
import { cleanNotes } from "./cleanNotes";
import { generators } from "./generators";
import type { Note } from "./notes";
import { partIds, type PartId } from "./parts";
import type { Random } from "./random";
import { scaleIds } from "./scales";
import { constant, index, mulberry32, scripted } from "../test/random";

const cMajor = { root: 0, scale: "major" as const };
const aMinor = { root: 9, scale: "minor" as const };

function notesOfBar(notes: readonly Note[], bar: number): Note[] {
  return notes.filter((note) => note.s >= 4 * bar && note.s < 4 * bar + 4);
}

function runScripted(
  part: PartId,
  request: object,
  source: ReturnType<typeof scripted>,
) {
  const notes = generators[part]({ ...cMajor, bars: 2, ...request }, source);
  expect(source.remaining()).toBe(0);
  return notes;
}

describe("generateLead", () => {
  it("plays the call, then the answer in an odd bar that draws below 0.4", () => {
    const callDegrees = [0, 0, 2, 4, 3, 7, -1, 5];
    const source = scripted(
      index(1, 5), // onsets 0, 3, 6, 8, 11, 14
      ...[0, 2, 4, 3, 7, 5].map((d) => index(callDegrees.indexOf(d), 8)),
      index(0, 4), // +1
      index(2, 4), // -2
      index(3, 4), // +3
      0.3, // bar 1 answers
    );
    const notes = runScripted("lead", {}, source);
    const durations = [0.675, 0.675, 0.45, 0.675, 0.675, 0.45];
    const starts = [0, 0.75, 1.5, 2, 2.75, 3.5];
    const expected = (pitches: number[], bar: number) =>
      pitches.map((p, k) => ({
        p,
        s: starts[k] + 4 * bar,
        d: durations[k],
        v: k % 2 ? 98 : 110,
      }));
    expect(notes).toEqual([
      ...expected([60, 64, 67, 65, 72, 69], 0),
      ...expected([60, 64, 67, 67, 69, 74], 1),
    ]);
  });

  it("always answers in the fourth bar and draws only in bars 1, 5, 9 and 13", () => {
    let draws = 0;
    const counting: Random = () => (draws++, 0.99);
    const notes = generators.lead({ ...aMinor, bars: 16 }, counting);
    // 1 rhythm + 8 call degrees + 3 moves + 4 bars that decide = 16 draws.
    expect(draws).toBe(16);
    expect(notesOfBar(notes, 3).map((n) => n.p)).not.toEqual(
      notesOfBar(notes, 1).map((n) => n.p),
    );
  });
});

describe("generateAcid", () => {
  // Draws for one sequence from a step list: step 0 draws no "on".
  function sequence(
    steps: {
      on: boolean;
      degree: number;
      up?: boolean;
      accent?: boolean;
      slide?: boolean;
    }[],
  ) {
    const degrees = [0, 0, 0, 2, 3, 4, 6, -1];
    return steps.flatMap((step, i) => [
      ...(i === 0 ? [] : [step.on ? 0.1 : 0.9]),
      index(degrees.lastIndexOf(step.degree), 8),
      step.up ? 0.1 : 0.9,
      step.accent ? 0.1 : 0.9,
      step.slide ? 0.1 : 0.9,
    ]);
  }
  const off = { on: false, degree: 0 };
  const a = [
    { on: true, degree: 0, slide: true },
    off,
    off,
    { on: true, degree: 2, up: true, accent: true },
    ...Array(12).fill(off),
  ];
  const b = Array.from({ length: 16 }, () => ({ on: true, degree: -1 }));

  it("slides into the next note and jumps an octave up with accent", () => {
    const notes = runScripted(
      "acid",
      {},
      scripted(...sequence(a), ...sequence(b)),
    );
    expect(notesOfBar(notes, 0)).toEqual([
      { p: 48, s: 0, d: 0.8, v: 86 },
      { p: 64, s: 0.75, d: 0.18, v: 122 },
    ]);
    expect(notesOfBar(notes, 1)).toHaveLength(2);
  });

  it("ends each fourth bar with the second sequence", () => {
    const notes = runScripted(
      "acid",
      { bars: 4 },
      scripted(...sequence(a), ...sequence(b)),
    );
    const fill = notesOfBar(notes, 3);
    expect(fill.slice(0, 2).map((n) => n.p)).toEqual([48, 64]);
    expect(fill.slice(2)).toEqual(
      Array.from({ length: 8 }, (_, i) => ({
        p: 47,
        s: 14 + i / 4,
        d: 0.18,
        v: 86,
      })),
    );
  });

  it("caps a slide across an empty bar at one beat", () => {
    const lonely = [
      { on: true, degree: 0, slide: true },
      ...Array(15).fill(off),
    ];
    const notes = runScripted(
      "acid",
      {},
      scripted(...sequence(lonely), ...sequence(b)),
    );
    expect(notes.map((n) => n.d)).toEqual([1, 1]);
  });
});

describe("generateArp", () => {
  it("cycles the shape over each bar's chord with accents on the beat", () => {
    const notes = runScripted("arp", {}, scripted(index(2, 3), index(1, 4)));
    // Progression 5, 3, 0, 4; shape 0, 4, 2, 4.
    expect(notesOfBar(notes, 0).slice(0, 4)).toEqual([
      { p: 69, s: 0, d: 0.2, v: 112 },
      { p: 76, s: 0.25, d: 0.2, v: 92 },
      { p: 72, s: 0.5, d: 0.2, v: 92 },
      { p: 76, s: 0.75, d: 0.2, v: 92 },
    ]);
    expect(notesOfBar(notes, 1)[0].p).toBe(65);
  });
});

describe("generateBass", () => {
  it("leaves the kick's sixteenth free and turns the phrase's last beat", () => {
    const notes = generators.bass({ ...cMajor, bars: 4 }, constant(0.5));
    expect(notes).toHaveLength(48);
    expect(notes.every((n) => (n.s * 4) % 4 !== 0)).toBe(true);
    expect(notesOfBar(notes, 0).slice(0, 3)).toEqual([
      { p: 36, s: 0.25, d: 0.22, v: 100 },
      { p: 36, s: 0.5, d: 0.22, v: 115 },
      { p: 36, s: 0.75, d: 0.22, v: 100 },
    ]);
    // Degree 4 of C major, a fifth up, only in the last beat of bar 3.
    expect(notes.filter((n) => n.p !== 36).map((n) => n.s)).toEqual([
      15.25, 15.5, 15.75,
    ]);
    expect(notes.filter((n) => n.p !== 36).every((n) => n.p === 43)).toBe(true);
  });

  it("draws the turnaround after the line, so longer patterns begin alike", () => {
    const four = generators.bass({ ...aMinor, bars: 4 }, mulberry32(3));
    const eight = generators.bass({ ...aMinor, bars: 8 }, mulberry32(3));
    const two = generators.bass({ ...aMinor, bars: 2 }, mulberry32(3));
    expect(eight.filter((n) => n.s < 12)).toEqual(four.filter((n) => n.s < 12));
    expect(four.filter((n) => n.s < 8)).toEqual(two);
  });
});

describe("generateOffbass", () => {
  it("plays off-beat eighths with drawn ghosts and an octave on beat 3 of odd bars", () => {
    const source = scripted(
      index(0, 4),
      0.1,
      0.1,
      0.9,
      0.9,
      0.9,
      0.9,
      0.9,
      0.9,
      0.1,
      0.9,
    );
    const notes = runScripted("offbass", aMinor, source);
    expect(notes).toEqual([
      { p: 45, s: 0.5, d: 0.4, v: 112 },
      { p: 45, s: 0.75, d: 0.2, v: 92 },
      { p: 45, s: 1.5, d: 0.4, v: 112 },
      { p: 45, s: 2.5, d: 0.4, v: 112 },
      { p: 45, s: 3.5, d: 0.4, v: 112 },
      { p: 53, s: 4.5, d: 0.4, v: 112 },
      { p: 53, s: 5.5, d: 0.4, v: 112 },
      { p: 53, s: 6.5, d: 0.4, v: 112 },
      { p: 65, s: 7.5, d: 0.4, v: 112 },
    ]);
  });

  it("draws no ghost notes at all in a pattern without them", () => {
    let draws = 0;
    const source: Random = () => (draws++, 0.9);
    expect(generators.offbass({ ...aMinor, bars: 4 }, source)).toHaveLength(16);
    // Progression, ghost switch, and the octave test in bars 1 and 3.
    expect(draws).toBe(4);
  });
});

describe("generateRumble", () => {
  it("reaches the lowest pitch, 19, with degree -3 at root 0 in the fill bar", () => {
    const source = scripted(index(2, 3), 0.2, index(1, 3));
    const notes = runScripted(
      "rumble",
      { root: 0, scale: "minor", bars: 4 },
      source,
    );
    expect(notes).toHaveLength(32);
    expect(notesOfBar(notes, 0).slice(0, 2)).toEqual([
      { p: 24, s: 0.5, d: 0.23, v: 76 },
      { p: 24, s: 0.75, d: 0.23, v: 58 },
    ]);
    expect(notes.filter((n) => n.p === 19).map((n) => n.s)).toEqual([
      15.5, 15.75,
    ]);
  });

  it("has no fill bar in a 2-bar pattern", () => {
    const notes = runScripted("rumble", { bars: 2 }, scripted(0, 0.9));
    expect(notes.map((n) => n.v).slice(0, 3)).toEqual([100, 82, 66]);
    expect(new Set(notes.map((n) => n.p))).toEqual(new Set([24]));
  });
});

describe("generateReese", () => {
  it("fills a bar with a long note and a pickup, or one note of 4 beats", () => {
    const source = scripted(index(0, 4), 0.2, index(1, 4), index(3, 5), 0.7);
    expect(runScripted("reese", aMinor, source)).toEqual([
      { p: 45, s: 0, d: 2.5, v: 100 },
      { p: 57, s: 2.5, d: 1.5, v: 96 },
      { p: 53, s: 4, d: 4, v: 100 },
    ]);
  });
});

describe("generateChords", () => {
  it("holds a triad over its bass for 3.9 beats per bar", () => {
    const notes = runScripted("chords", {}, scripted(index(2, 3)));
    const chord = (pitches: number[], s: number) =>
      pitches.map((p, i) => ({ p, s, d: 3.9, v: [90, 85, 80, 95][i] }));
    expect(notes).toEqual([
      ...chord([57, 60, 64, 45], 0),
      ...chord([53, 57, 60, 41], 4),
    ]);
  });
});

describe("generateStabs", () => {
  it("reaches the highest pitch, 94, with degree 13 at root 11 in harmonic minor", () => {
    const source = scripted(index(0, 4), index(0, 5), index(1, 3));
    const notes = runScripted(
      "stabs",
      { root: 11, scale: "harm", bars: 4 },
      source,
    );
    expect(Math.max(...notes.map((n) => n.p))).toBe(94);
    expect(notesOfBar(notes, 0).slice(0, 4)).toEqual(
      [71, 74, 78, 83].map((p) => ({ p, s: 0.5, d: 0.2, v: 100 })),
    );
  });

  it("accents onsets that fall on a beat", () => {
    const notes = runScripted("stabs", {}, scripted(0, index(1, 5), 0));
    expect(notesOfBar(notes, 0).map((n) => n.v)).toEqual([
      112, 112, 112, 100, 100, 100, 100, 100, 100, 100, 100, 100, 112, 112, 112,
    ]);
  });
});

describe("every generator", () => {
  const perBar: Record<PartId, (count: number) => boolean> = {
    lead: (c) => c === 6 || c === 8,
    acid: (c) => c >= 1 && c <= 16,
    arp: (c) => c === 16,
    bass: (c) => c >= 8 && c <= 12,
    offbass: (c) => c >= 4 && c <= 8,
    rumble: (c) => c === 8 || c === 12,
    reese: (c) => c === 1 || c === 2,
    chords: (c) => c === 4,
    stabs: (c) => c >= 12 && c <= 24,
    drums: (c) => c >= 20 && c <= 60,
  };

  it.each(partIds)(
    "%s keeps pitches, bar counts and cleaning within bounds for every key",
    (part) => {
      // Problems are collected and compared once: an expect per note would
      // dominate the run time of this sweep.
      const problems: string[] = [];
      let lowest = 127;
      let highest = 0;
      let seed = 1;
      for (const scale of scaleIds) {
        for (let root = 0; root < 12; root++) {
          for (const bars of [2, 4, 8, 16]) {
            for (let round = 0; round < 4; round++) {
              const where = `${scale} root ${root}, ${bars} bars, seed ${seed}`;
              const notes = generators[part](
                { root, scale, bars },
                mulberry32(seed++),
              );
              if (cleanNotes(notes, bars * 4).length !== notes.length)
                problems.push(`${where}: cleaning dropped notes`);
              for (const note of notes) {
                if (Object.keys(note).join() !== "p,s,d,v")
                  problems.push(`${where}: members ${Object.keys(note)}`);
                lowest = Math.min(lowest, note.p);
                highest = Math.max(highest, note.p);
              }
              for (let bar = 0; bar < bars; bar++) {
                const count = notesOfBar(notes, bar).length;
                if (!perBar[part](count))
                  problems.push(`${where}: ${count} notes in bar ${bar}`);
              }
            }
          }
        }
      }
      expect(problems).toEqual([]);
      expect(lowest).toBeGreaterThanOrEqual(19);
      expect(highest).toBeLessThanOrEqual(94);
    },
  );

  it.each(partIds)("%s repeats itself with the same seed", (part) => {
    const request = { ...aMinor, bars: 8 };
    expect(generators[part](request, mulberry32(99))).toEqual(
      generators[part](request, mulberry32(99)),
    );
  });

  it("gives reese bars that last exactly 4 beats without gaps or overlaps", () => {
    for (let seed = 0; seed < 200; seed++) {
      const notes = generators.reese({ ...aMinor, bars: 16 }, mulberry32(seed));
      for (let bar = 0; bar < 16; bar++) {
        let end = 4 * bar;
        for (const note of notesOfBar(notes, bar)) {
          expect(note.s).toBe(end);
          end = note.s + note.d;
        }
        expect(end).toBe(4 * bar + 4);
      }
    }
  });

  it("bass has no turnaround in 2-bar patterns", () => {
    const notes = generators.bass({ ...cMajor, bars: 2 }, constant(0.5));
    expect(new Set(notes.map((n) => n.p))).toEqual(new Set([36]));
  });

  it.each(["rumble", "acid"] as const)(
    "%s repeats its first bar in 2-bar patterns",
    (part) => {
      for (let seed = 0; seed < 50; seed++) {
        const two = generators[part]({ ...aMinor, bars: 2 }, mulberry32(seed));
        const bar0 = notesOfBar(two, 0).map((n) => ({ ...n, s: n.s + 4 }));
        expect(notesOfBar(two, 1)).toEqual(bar0);
      }
    },
  );
});
