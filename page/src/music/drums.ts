import type { Note } from "./notes";
import type { Random } from "./random";

/** A drum lane: the General MIDI note it plays and the label the roll gives its row. */
export interface DrumLane {
  note: number;
  label: string;
}

/** The eight lanes of the drum part, bottom row of the roll first. */
export const drumLanes: readonly DrumLane[] = [
  { note: 36, label: "Kick" },
  { note: 37, label: "Rim" },
  { note: 39, label: "Clap" },
  { note: 42, label: "Closed hat" },
  { note: 46, label: "Open hat" },
  { note: 51, label: "Ride" },
  { note: 70, label: "Shaker" },
  { note: 45, label: "Tom" },
];

/** General MIDI drum notes of the lanes the generator and the variation rules single out. */
export const drum = {
  kick: 36,
  rim: 37,
  clap: 39,
  closedHat: 42,
  openHat: 46,
  ride: 51,
  shaker: 70,
  tom: 45,
} as const;

/** The length of every drum hit: one sixteenth. */
export const drumHit = 0.25;

/** Whether a pitch is one of the eight lane notes. */
export function isDrumNote(pitch: number): boolean {
  return drumLanes.some((lane) => lane.note === pitch);
}

/** The sixteenth a start falls on, counted from the pattern's start: sixteenthOf(1.25) is 5. */
export function sixteenthOf(start: number): number {
  return Math.round(start * 4);
}

/** Whether a hit is part of the four on the floor: a kick starting exactly on a beat. */
export function isFloorKick(note: Note): boolean {
  return note.p === drum.kick && sixteenthOf(note.s) % 4 === 0;
}

/** Velocity 1..127 from any number. */
export function drumVelocity(value: number): number {
  return Math.min(127, Math.max(1, Math.round(value)));
}

/** The notes without the kick lane, for "Drums without kick". */
export function withoutKick<N extends Note>(notes: readonly N[]): N[] {
  return notes.filter((note) => note.p !== drum.kick);
}

// The notes sorted by lane, then by start: every rule below walks lanes in time order.
function byLaneAndTime<N extends Note>(notes: readonly N[]): N[] {
  return [...notes].sort((a, b) => a.p - b.p || a.s - b.s);
}

const laneKey = (note: Note) => `${note.p}:${sixteenthOf(note.s)}`;

/**
 * A drum variation, every change on the sixteenth grid:
 * - each hit other than a four-on-the-floor kick moves one sixteenth earlier or later
 *   with chance 0.15, when that sixteenth lies inside the pattern and its lane is free
 *   there (otherwise it stays);
 * - each such hit is dropped with chance 0.06;
 * - then each bar gains, with chance 0.5, one hit of a lane already playing (never the
 *   kick) on a sixteenth that lane leaves free, velocity 60..99.
 * Four-on-the-floor kicks are kept as they are; no hit changes lane; every hit lasts a
 * sixteenth. All move and drop draws come first, note by note in lane and time order,
 * then the add draws bar by bar.
 */
export function mutateDrums<N extends Note>(
  notes: readonly N[],
  lengthBeats: number,
  random: Random = Math.random,
): Note[] {
  const steps = Math.round(lengthBeats * 4);
  const sorted = byLaneAndTime(notes);
  const taken = new Set(sorted.map(laneKey));
  const kept: Note[] = [];
  for (const note of sorted) {
    if (isFloorKick(note)) {
      kept.push({ p: note.p, s: note.s, d: drumHit, v: note.v });
      continue;
    }
    const move = random() < 0.15 ? (random() < 0.5 ? -1 : 1) : 0;
    const drop = random() < 0.06;
    let step = sixteenthOf(note.s);
    const target = step + move;
    if (move !== 0 && target >= 0 && target < steps) {
      const key = `${note.p}:${target}`;
      if (!taken.has(key)) {
        taken.delete(laneKey(note));
        taken.add(key);
        step = target;
      }
    }
    if (drop) taken.delete(`${note.p}:${step}`);
    else kept.push({ p: note.p, s: step / 4, d: drumHit, v: note.v });
  }
  const lanes = [...new Set(kept.map((note) => note.p))].filter(
    (p) => p !== drum.kick,
  );
  for (let bar = 0; bar < steps / 16; bar++) {
    if (!(random() < 0.5) || lanes.length === 0) continue;
    const p = lanes[Math.floor(random() * lanes.length)];
    const step = bar * 16 + Math.floor(random() * 16);
    const v = 60 + Math.floor(random() * 40);
    if (taken.has(`${p}:${step}`)) continue;
    taken.add(`${p}:${step}`);
    kept.push({ p, s: step / 4, d: drumHit, v });
  }
  return kept.sort((a, b) => a.s - b.s || a.p - b.p);
}

/**
 * "Keep rhythm" for drums: the kept hits (lane and sixteenth) with velocities redrawn
 * from the fresh pattern: the fresh hit of the same lane on the same sixteenth, else the
 * fresh hit of that lane nearest in time (the earlier on a tie); a lane the fresh pattern
 * does not play keeps its velocities.
 */
export function keepDrumRhythm(
  kept: readonly Note[],
  fresh: readonly Note[],
): Note[] {
  return kept.map((note) => {
    const lane = fresh.filter((hit) => hit.p === note.p);
    if (lane.length === 0) return { ...note };
    const nearest = lane.reduce((best, hit) => {
      const d = Math.abs(hit.s - note.s);
      const bestD = Math.abs(best.s - note.s);
      return d < bestD || (d === bestD && hit.s < best.s) ? hit : best;
    });
    return { ...note, v: nearest.v };
  });
}

/**
 * "Keep melody" for drums: the same lanes play, with new figures. The fresh pattern's
 * hits of the lanes the kept pattern plays; a kept lane the fresh pattern leaves out
 * keeps its own hits, so the set of playing lanes is exactly the kept one.
 */
export function keepDrumLanes(
  kept: readonly Note[],
  fresh: readonly Note[],
): Note[] {
  const keptLanes = new Set(kept.map((note) => note.p));
  const freshLanes = new Set(fresh.map((note) => note.p));
  return [
    ...fresh.filter((note) => keptLanes.has(note.p)),
    ...kept.filter((note) => !freshLanes.has(note.p)),
  ]
    .map((note) => ({ ...note }))
    .sort((a, b) => a.s - b.s || a.p - b.p);
}
