import type { Note } from "./notes";
import { chance, pick, type Random } from "./random";
import { snapToScale, type KeyRecord } from "./scales";

/** Keep-mode ids in menu order. */
export const keepModes = ["none", "rhythm", "melody", "firstHalf"] as const;

/** One of the four keep-mode ids. */
export type KeepMode = (typeof keepModes)[number];

/** Menu labels of the keep modes. */
export const keepModeLabels: Readonly<Record<KeepMode, string>> = {
  none: "Nothing (all new)",
  rhythm: "Rhythm (new notes)",
  melody: "Melody (new rhythm)",
  firstHalf: "First half (new ending)",
};

/** Whether a value is one of the four keep-mode ids: isKeepMode("melody") is true. */
export function isKeepMode(value: unknown): value is KeepMode {
  return (keepModes as readonly unknown[]).includes(value);
}

const moves = [-2, -1, 1, 2, 3];

/**
 * A close relative of the notes: some pitches moved by a few semitones and put back into
 * the key, some velocities lowered, a few notes dropped. Starts and durations never change.
 */
export function mutate<N extends Note>(
  key: KeyRecord,
  notes: readonly N[],
  random: Random = Math.random,
): N[] {
  // All pitch and velocity draws come before any drop draw, so a seeded source
  // gives the same moves whatever gets dropped afterwards.
  const moved = notes.map((note) => {
    const p = chance(random, 0.25)
      ? snapToScale(key, note.p + pick(random, moves))
      : note.p;
    const v = chance(random, 0.08) ? Math.max(60, note.v - 25) : note.v;
    return { ...note, p, v };
  });
  return moved.filter(() => random() > 0.05);
}

// Onsets within a thousandth of a beat count as one: AI replies and float
// arithmetic rarely land chord notes on exactly the same number.
function onsetKey(note: Note): number {
  return Math.round(note.s * 1000);
}

/** The notes grouped by shared onset, groups in time order and each group in pitch order. */
export function groupByOnset<N extends Note>(notes: readonly N[]): N[][] {
  const sorted = [...notes].sort((a, b) => a.s - b.s || a.p - b.p);
  const groups: N[][] = [];
  let lastKey = NaN;
  for (const note of sorted) {
    const key = onsetKey(note);
    if (key === lastKey) groups[groups.length - 1].push(note);
    else groups.push([note]);
    lastKey = key;
  }
  // Starts inside one group may differ by less than a thousandth, so the
  // start-then-pitch sort alone does not order a group by pitch.
  return groups.map((group) => group.sort((a, b) => a.p - b.p));
}

/**
 * The rhythm notes with pitches taken from the pitch notes, chord by chord, cycling the
 * pitch notes' chords and stacking octaves when a rhythm chord has more notes.
 */
export function transferPitches<N extends Note>(
  rhythm: readonly N[],
  pitches: readonly Note[],
): N[] {
  const rhythmGroups = groupByOnset(rhythm);
  const pitchGroups = groupByOnset(pitches);
  if (rhythmGroups.length === 0 || pitchGroups.length === 0)
    return rhythm.map((note) => ({ ...note }));

  return rhythmGroups.flatMap((group, g) => {
    const source = pitchGroups[g % pitchGroups.length].map((note) => note.p);
    const n = source.length;
    return group.map((note, i) => ({
      ...note,
      p: source[i % n] + 12 * Math.floor(i / n),
    }));
  });
}

/** The kept notes before the split beat, cut to end by it, then the new notes from the split beat on. */
export function keepFirstHalf<N extends Note>(
  kept: readonly N[],
  fresh: readonly N[],
  split: number,
): N[] {
  const head = kept
    .filter((note) => note.s < split)
    .map((note) => ({ ...note, d: Math.min(note.d, split - note.s) }));
  const tail = fresh
    .filter((note) => note.s >= split)
    .map((note) => ({ ...note }));
  return [...head, ...tail];
}

/** Merges the current pattern's notes with newly generated ones as the keep mode says; "none" gives the new notes. */
export function applyKeepMode<N extends Note>(
  mode: string,
  kept: readonly N[],
  fresh: readonly N[],
  lengthBeats: number,
): N[] {
  switch (mode) {
    case "rhythm":
      return transferPitches(kept, fresh);
    case "melody":
      return transferPitches(fresh, kept);
    case "firstHalf":
      return keepFirstHalf(kept, fresh, lengthBeats / 2);
    default:
      return [...fresh];
  }
}
