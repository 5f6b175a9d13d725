import { noteNames, wrap, type Note } from "./notes";
import { progressionsFor, type Progression } from "./progressions";
import { degreeToPitch, type KeyRecord } from "./scales";

// Chords as the stack hears them: the triad built on each bar's scale degree. The
// functions here decide which notes are chord tones, move notes onto them, measure
// how well notes fit a progression and find the progression that notes fit best.

/** The pitch classes (0..11) of the triad on a degree: in C major degree 4 gives [7, 11, 2]. */
export function chordPitchClasses(key: KeyRecord, degree: number): number[] {
  return [0, 2, 4].map((step) =>
    wrap(degreeToPitch(key, degree + step, 0), 12),
  );
}

/** The chord's name from its triad: "Am", "F", "Bdim", "Caug" (harmonic minor's third degree). */
export function chordName(key: KeyRecord, degree: number): string {
  const [root, third, fifth] = chordPitchClasses(key, degree);
  const quality =
    wrap(fifth - root, 12) === 6
      ? "dim"
      : wrap(fifth - root, 12) === 8
        ? "aug"
        : wrap(third - root, 12) === 3
          ? "m"
          : "";
  return `${noteNames[root]}${quality}`;
}

/** The chord degree that bar `bar` plays: progression[bar mod 4]. */
export function chordOfBar(progression: Progression, bar: number): number {
  return progression[wrap(bar, 4)];
}

/** Nearest tone of the triad, the lower one on a tie, as key forcing does with the scale: in C major degree 0, 62 gives 60. */
export function snapToChord(
  key: KeyRecord,
  degree: number,
  pitch: number,
): number {
  const classes = chordPitchClasses(key, degree);
  const isTone = (p: number) => classes.includes(wrap(p, 12));
  for (let distance = 0; distance <= 6; distance++) {
    if (isTone(pitch - distance)) return pitch - distance;
    if (isTone(pitch + distance)) return pitch + distance;
  }
  return pitch;
}

/** Whether a beat lies on an eighth-note line: 0, 0.5, 1, … ; float noise below a thousandth counts as on it. */
export function onEighth(beat: number): boolean {
  return Math.abs(beat * 2 - Math.round(beat * 2)) < 0.002;
}

/**
 * A melody made to follow the chords: its strong notes, those starting on an eighth-note
 * line and the longest notes of each bar, move to the nearest tone of their bar's chord.
 * The other notes stay, as passing tones. Starts, lengths and velocities never change.
 */
export function followChords<N extends Note>(
  key: KeyRecord,
  progression: Progression,
  notes: readonly N[],
): N[] {
  const longest = new Map<number, number>();
  for (const note of notes) {
    const bar = Math.floor(note.s / 4);
    longest.set(bar, Math.max(longest.get(bar) ?? 0, note.d));
  }
  return notes.map((note) => {
    const bar = Math.floor(note.s / 4);
    if (!onEighth(note.s) && note.d < (longest.get(bar) ?? 0)) return note;
    const degree = chordOfBar(progression, bar);
    return { ...note, p: snapToChord(key, degree, note.p) };
  });
}

/** How many notes start on an eighth-note line, and how many of those are tones of their bar's chord. */
export interface ChordFit {
  onEighths: number;
  chordTones: number;
}

/** The measure of coherence: of the notes on eighth-note lines, how many are tones of their bar's chord. */
export function chordFit(
  key: KeyRecord,
  progression: Progression,
  notes: readonly Note[],
): ChordFit {
  let onEighths = 0;
  let chordTones = 0;
  for (const note of notes) {
    if (!onEighth(note.s)) continue;
    onEighths += 1;
    const degree = chordOfBar(progression, Math.floor(note.s / 4));
    if (chordPitchClasses(key, degree).includes(wrap(note.p, 12)))
      chordTones += 1;
  }
  return { onEighths, chordTones };
}

// Each note weighs its length: a held note says more about the harmony than a
// passing sixteenth. A chord tone counts its length, a root half as much again,
// so that a bass on the roots picks the chords it is the root of.
function fitScore(
  key: KeyRecord,
  progression: Progression,
  notes: readonly Note[],
): number {
  let score = 0;
  for (const note of notes) {
    const degree = chordOfBar(progression, Math.floor(note.s / 4));
    const [root, ...others] = chordPitchClasses(key, degree);
    const pitchClass = wrap(note.p, 12);
    if (pitchClass === root) score += 1.5 * note.d;
    else if (others.includes(pitchClass)) score += note.d;
  }
  return score;
}

/**
 * The progression of the key's table that the notes fit best, the earlier one on a tie:
 * what a part made on its own implies for the parts that join it. An A minor arp over
 * [0, 5, 2, 6] gives [0, 5, 2, 6].
 */
export function fitProgression(
  pattern: KeyRecord & { notes: readonly Note[] },
): Progression {
  const table = progressionsFor(pattern);
  let best = table[0];
  let bestScore = -Infinity;
  for (const progression of table) {
    const score = fitScore(pattern, progression, pattern.notes);
    if (score > bestScore) {
      best = progression;
      bestScore = score;
    }
  }
  return best;
}
