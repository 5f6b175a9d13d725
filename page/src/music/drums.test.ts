import { describe, expect, it } from "vitest";
import { cleanNotes } from "./cleanNotes";
import {
  drum,
  drumLanes,
  isFloorKick,
  keepDrumLanes,
  keepDrumRhythm,
  mutateDrums,
  sixteenthOf,
} from "./drums";
import { generateDrums } from "./generators/drums";
import type { Note } from "./notes";
import { scaleIds } from "./scales";
import { mulberry32 } from "../test/random";

const laneNotes = drumLanes.map((lane) => lane.note);
const hit = (p: number, s: number, v = 100): Note => ({ p, s, d: 0.25, v });

// Every rule a drum pattern keeps, as a list of broken rules (empty when sound).
function problems(
  notes: readonly Note[],
  bars: number,
  kick: boolean,
  backbeat = true,
) {
  const found: string[] = [];
  const seen = new Set<string>();
  for (const note of notes) {
    const at = `${note.p}@${note.s}`;
    if (!laneNotes.includes(note.p)) found.push(`${at}: not a lane`);
    if (Math.abs(note.s * 4 - sixteenthOf(note.s)) > 1e-9)
      found.push(`${at}: off the grid`);
    if (note.d !== 0.25) found.push(`${at}: lasts ${note.d}`);
    if (!Number.isInteger(note.v) || note.v < 1 || note.v > 127)
      found.push(`${at}: velocity ${note.v}`);
    if (note.s < 0 || note.s + note.d > bars * 4) found.push(`${at}: outside`);
    if (seen.has(at)) found.push(`${at}: overlaps its lane`);
    seen.add(at);
  }
  for (let beat = 0; beat < bars * 4; beat++) {
    if (seen.has(`${drum.kick}@${beat}`) !== kick)
      found.push(`kick ${kick ? "missing" : "present"} on beat ${beat}`);
    if (backbeat && beat % 2 === 1 && !seen.has(`${drum.clap}@${beat}`))
      found.push(`no clap on beat ${beat}`);
  }
  return found;
}

describe("generateDrums", () => {
  it("keeps the lanes, the grid, the floor, the backbeat and one hit per lane and sixteenth over many seeds", () => {
    const found: string[] = [];
    for (let seed = 0; seed < 400; seed++) {
      const bars = [2, 4, 8, 16][seed % 4];
      const request = { root: seed % 12, scale: scaleIds[seed % 4], bars };
      for (const kick of [true, false]) {
        const notes = generateDrums(
          { ...request, drumKick: kick },
          mulberry32(seed),
        );
        found.push(...problems(notes, bars, kick).map((p) => `${seed}: ${p}`));
        if (cleanNotes(notes, bars * 4).length !== notes.length)
          found.push(`${seed}: cleaning changed the notes`);
      }
    }
    expect(found).toEqual([]);
  });

  it("plays the same other lanes with and without the kick, in any key", () => {
    for (let seed = 0; seed < 50; seed++) {
      const withKick = generateDrums(
        { root: 0, scale: "minor", bars: 8 },
        mulberry32(seed),
      );
      const without = generateDrums(
        { root: 7, scale: "phryg", bars: 8, drumKick: false },
        mulberry32(seed),
      );
      expect(without).toEqual(withKick.filter((n) => n.p !== drum.kick));
    }
  });

  it("varies the kick only in the fill bar's last beat, and puts open hats on every offbeat", () => {
    let fills = 0;
    for (let seed = 0; seed < 100; seed++) {
      const notes = generateDrums(
        { root: 9, scale: "minor", bars: 8 },
        mulberry32(seed),
      );
      const kicks = notes.filter((n) => n.p === drum.kick).map((n) => n.s);
      const offFloor = kicks.filter((s) => s % 1 !== 0);
      for (const s of offFloor) expect([15, 31]).toContain(Math.floor(s));
      fills += offFloor.length > 0 ? 1 : 0;
      const hats = notes.filter((n) => n.p === drum.openHat).map((n) => n.s);
      expect(hats).toEqual(Array.from({ length: 32 }, (_, i) => i + 0.5));
    }
    expect(fills).toBe(100);
  });

  it("leaves some closed-hat sixteenths out and plays a ride in some patterns only", () => {
    let rides = 0;
    let hats = 0;
    for (let seed = 0; seed < 100; seed++) {
      const notes = generateDrums(
        { root: 9, scale: "minor", bars: 4 },
        mulberry32(seed),
      );
      rides += notes.some((n) => n.p === drum.ride) ? 1 : 0;
      hats += notes.filter((n) => n.p === drum.closedHat).length;
    }
    expect(rides).toBeGreaterThan(10);
    expect(rides).toBeLessThan(90);
    expect(hats).toBeGreaterThan(100 * 48 * 0.8);
    expect(hats).toBeLessThan(100 * 48);
  });
});

describe("mutateDrums", () => {
  it("moves, adds and drops only on the grid, keeps lanes and the four on the floor", () => {
    for (let seed = 0; seed < 300; seed++) {
      const bars = [2, 4, 8][seed % 3];
      const notes = generateDrums(
        { root: 0, scale: "minor", bars },
        mulberry32(seed),
      );
      const mutated = mutateDrums(notes, bars * 4, mulberry32(seed + 1));
      // A variation may move a clap; only the floor is fixed.
      expect(problems(mutated, bars, true, false)).toEqual([]);
      // One comparison per seed: an expect per note made this sweep slow enough to
      // time out on a loaded machine.
      const lanes = new Set(notes.map((n) => n.p));
      expect(mutated.filter((note) => !lanes.has(note.p))).toEqual([]);
      expect(mutated.filter(isFloorKick)).toEqual(notes.filter(isFloorKick));
    }
  });

  // Scripted draws: each non-floor hit draws move?, (direction), drop?; then each bar add?, lane, step, velocity.
  it.each([
    {
      name: "a hit moves a sixteenth later",
      notes: [hit(drum.kick, 0), hit(drum.rim, 0.75)],
      draws: [0.1, 0.9, 0.9, 0.9],
      want: [hit(drum.kick, 0), hit(drum.rim, 1)],
    },
    {
      name: "a hit moves a sixteenth earlier",
      notes: [hit(drum.rim, 0.75)],
      draws: [0.1, 0.1, 0.9, 0.9],
      want: [hit(drum.rim, 0.5)],
    },
    {
      name: "a move onto a taken sixteenth of its lane is not made",
      notes: [hit(drum.rim, 0.5), hit(drum.rim, 0.75)],
      draws: [0.9, 0.9, 0.1, 0.1, 0.9, 0.9],
      want: [hit(drum.rim, 0.5), hit(drum.rim, 0.75)],
    },
    {
      name: "a move out of the pattern is not made",
      notes: [hit(drum.rim, 0)],
      draws: [0.1, 0.1, 0.9, 0.9],
      want: [hit(drum.rim, 0)],
    },
    {
      name: "a hit is dropped, a floor kick never",
      notes: [hit(drum.kick, 1), hit(drum.clap, 1)],
      draws: [0.9, 0.01, 0.9],
      want: [hit(drum.kick, 1)],
    },
    {
      name: "a bar gains a hit of a playing lane on a free sixteenth",
      notes: [hit(drum.kick, 0), hit(drum.clap, 1)],
      draws: [0.9, 0.9, 0.1, 0.5, 2.5 / 16, 0.5],
      want: [hit(drum.kick, 0), hit(drum.clap, 0.5, 80), hit(drum.clap, 1)],
    },
  ])("$name", ({ notes, draws, want }) => {
    let i = 0;
    const random = () => draws[i++];
    expect(mutateDrums(notes, 4, random)).toEqual(want);
    expect(i).toBe(draws.length);
  });
});

describe("drum keep modes", () => {
  const kept = [
    hit(drum.kick, 0, 120),
    hit(drum.clap, 1, 110),
    hit(drum.rim, 1.75, 90),
  ];

  it.each([
    {
      name: "keep rhythm takes the fresh velocity of the same lane and sixteenth",
      keep: keepDrumRhythm,
      fresh: [
        hit(drum.kick, 0, 100),
        hit(drum.clap, 1, 70),
        hit(drum.rim, 1.75, 50),
      ],
      want: [
        hit(drum.kick, 0, 100),
        hit(drum.clap, 1, 70),
        hit(drum.rim, 1.75, 50),
      ],
    },
    {
      name: "keep rhythm takes the nearest fresh hit of the lane, the earlier on a tie",
      keep: keepDrumRhythm,
      fresh: [
        hit(drum.clap, 0.75, 60),
        hit(drum.clap, 1.25, 80),
        hit(drum.rim, 3, 40),
      ],
      want: [
        hit(drum.kick, 0, 120),
        hit(drum.clap, 1, 60),
        hit(drum.rim, 1.75, 40),
      ],
    },
    {
      name: "keep melody plays the fresh figures of the kept lanes only",
      keep: keepDrumLanes,
      fresh: [
        hit(drum.kick, 0),
        hit(drum.clap, 3),
        hit(drum.rim, 0.5),
        hit(drum.ride, 0),
      ],
      want: [hit(drum.kick, 0), hit(drum.rim, 0.5), hit(drum.clap, 3)],
    },
    {
      name: "keep melody keeps a kept lane the fresh pattern leaves out",
      keep: keepDrumLanes,
      fresh: [hit(drum.kick, 0), hit(drum.clap, 3)],
      want: [hit(drum.kick, 0), hit(drum.rim, 1.75, 90), hit(drum.clap, 3)],
    },
  ])("$name", ({ keep, fresh, want }) => {
    expect(keep(kept, fresh)).toEqual(want);
  });
});
