import { cleanNotes } from "../../music/cleanNotes";
import { drumHit, drumLanes, isDrumNote } from "../../music/drums";
import { sameNotes, type Note } from "../../music/notes";
import { isDrumPart } from "../../music/parts";
import { inScale, snapToScale } from "../../music/scales";
import type { PatternRecord } from "../../state/pattern";
import { barAfter, fineStep, floorToGrid, roundToGrid } from "../../music/grid";

// Editing the roll as pure functions (pattern, gesture) → pattern: the component turns
// pointer and key events into these calls and keeps what they return. Every finished
// edit gives a new, cleaned pattern marked `edited`; one that changes nothing gives back
// the very pattern, so it is no undo step.
//
// The selection is a list of indices into the pattern's notes. A clean pattern has at
// most one note per pitch and start, so after an edit the notes it moved or made are
// found again by their pitch and start in the cleaned list, and those are the new
// selection. Moved and made notes win over a note already at their pitch and start.

/** Indices into a pattern's notes, ascending; empty when nothing is selected. */
export type Selection = readonly number[];

/** A pattern after an edit and the notes then selected. */
export interface Edit {
  pattern: PatternRecord;
  selection: Selection;
}

/** A place in the roll: a beat and a pitch row (for drums, a lane's note). */
export interface RollPoint {
  beat: number;
  pitch: number;
}

/** The length and velocity a new note gets: the last ones used. */
export interface NoteMemory {
  length: number;
  velocity: number;
}

/** The velocity of the first note a user adds. */
export const firstVelocity = 100;

/** What a fresh roll adds: one grid step at velocity 100. */
export function freshMemory(step: number): NoteMemory {
  return { length: step, velocity: firstVelocity };
}

/** The memory after a note was added, resized or given a velocity: that note's length and velocity. */
export function remembered(note: Note): NoteMemory {
  return { length: note.d, velocity: note.v };
}

const lengthOf = (pattern: PatternRecord) => pattern.bars * 4;
const placeOf = (note: Note) => `${note.p}:${note.s}`;

function withNotes(pattern: PatternRecord, notes: Note[]): PatternRecord {
  if (sameNotes(notes, pattern.notes)) return pattern;
  return { ...pattern, notes, edited: true };
}

/**
 * The edit that keeps `kept` and puts `changed` (moved or made notes, on lanes only in a
 * drum pattern) beside them; the changed notes that survive cleaning become the
 * selection. Nothing changed gives back the pattern and `before`.
 */
function finishMoved(
  pattern: PatternRecord,
  kept: readonly Note[],
  changed: readonly Note[],
  before: Selection,
): Edit {
  const placed = isDrumPart(pattern.part)
    ? changed.filter((note) => isDrumNote(note.p))
    : changed;
  // cleanNotes keeps the first of two notes at one pitch and start, so the changed ones go first.
  const notes = cleanNotes([...placed, ...kept], lengthOf(pattern));
  const next = withNotes(pattern, notes);
  if (next === pattern) return { pattern, selection: before };
  const places = new Set(placed.map(placeOf));
  const selection = notes.flatMap((note, i) =>
    places.has(placeOf(note)) ? [i] : [],
  );
  return { pattern: next, selection };
}

// An edit that moves no note (velocities): the notes keep their order, so does the selection.
function finishInPlace(
  pattern: PatternRecord,
  notes: readonly Note[],
  selection: Selection,
): Edit {
  const cleaned = cleanNotes(notes, lengthOf(pattern));
  return { pattern: withNotes(pattern, cleaned), selection };
}

function split(pattern: PatternRecord, selection: Selection) {
  const chosen = new Set(selection);
  return {
    selected: pattern.notes.filter((_, i) => chosen.has(i)),
    rest: pattern.notes.filter((_, i) => !chosen.has(i)),
  };
}

/** The selected notes, in pattern order. */
export function selectedNotes(
  pattern: PatternRecord,
  selection: Selection,
): Note[] {
  return split(pattern, selection).selected;
}

/** The index of the note under a point (its pitch, start ≤ beat < end), or -1. */
export function noteAt(pattern: PatternRecord, at: RollPoint): number {
  const pitch = Math.round(at.pitch);
  return pattern.notes.findIndex(
    (note) =>
      note.p === pitch && note.s <= at.beat && at.beat < note.s + note.d,
  );
}

/**
 * A note added in the grid cell under a point, of the remembered length and velocity,
 * selected alone. With `force` a melodic pitch between scale rows lands on the nearest
 * scale tone (the lower on a tie); a drum pattern takes notes only on its lanes.
 */
export function addNote(
  pattern: PatternRecord,
  at: RollPoint,
  options: { step: number; memory: NoteMemory; force: boolean },
): Edit {
  const row = Math.round(at.pitch);
  const forced = options.force && !isDrumPart(pattern.part);
  const note = {
    p: forced ? snapToScale(pattern, row) : row,
    s: floorToGrid(at.beat, options.step),
    d: options.memory.length,
    v: options.memory.velocity,
  };
  return finishMoved(pattern, pattern.notes, [note], []);
}

/**
 * A drum click: the hits of the lane under the point that start in its sixteenth are
 * removed, or when there are none a hit of one sixteenth at the remembered velocity is
 * added there and selected. A row that is no lane changes nothing.
 */
export function toggleDrumHit(
  pattern: PatternRecord,
  at: RollPoint,
  velocity: number,
): Edit {
  const lane = Math.round(at.pitch);
  const start = floorToGrid(at.beat, drumHit);
  const inCell = (note: Note) =>
    note.p === lane && note.s >= start && note.s < start + drumHit;
  if (!pattern.notes.some(inCell)) {
    const hit = { p: lane, s: start, d: drumHit, v: velocity };
    return finishMoved(pattern, pattern.notes, [hit], []);
  }
  const rest = pattern.notes.filter((note) => !inCell(note));
  return finishMoved(pattern, rest, [], []);
}

/** The selection after a click on a note: that note alone, or with Shift that note toggled in or out. */
export function clickSelection(
  selection: Selection,
  index: number,
  shift: boolean,
): Selection {
  if (!shift) return [index];
  if (selection.includes(index)) return selection.filter((i) => i !== index);
  return [...selection, index].sort((a, b) => a - b);
}

/** A rectangle dragged over the roll: two beats and two pitches, in any order. */
export interface RollRect {
  beats: readonly [number, number];
  pitches: readonly [number, number];
}

/** The notes a rectangle touches (pitch inside, sounding some time inside), added to `base`. */
export function rectSelection(
  pattern: PatternRecord,
  rect: RollRect,
  base: Selection = [],
): Selection {
  const from = Math.min(...rect.beats);
  const to = Math.max(...rect.beats);
  const low = Math.min(...rect.pitches);
  const high = Math.max(...rect.pitches);
  const chosen = new Set(base);
  pattern.notes.forEach((note, i) => {
    const touches = note.s <= to && note.s + note.d > from;
    if (touches && note.p >= low && note.p <= high) chosen.add(i);
  });
  return [...chosen].sort((a, b) => a - b);
}

/** Every note of the pattern. */
export function selectAll(pattern: PatternRecord): Selection {
  return pattern.notes.map((_, i) => i);
}

/**
 * How a row move counts: semitones, scale tones of the pattern's key (an off-scale note
 * moves to the next tone that way), drum lanes in the roll's order, or octaves.
 */
export type RowUnit = "semitone" | "degree" | "lane" | "octave";

/** The unit of one row up or down: lanes for drums, scale tones with key forcing, else semitones. */
export function rowUnit(pattern: PatternRecord, force: boolean): RowUnit {
  if (isDrumPart(pattern.part)) return "lane";
  return force ? "degree" : "semitone";
}

const laneIndex = (pitch: number) =>
  drumLanes.findIndex((lane) => lane.note === pitch);

function nextTone(pattern: PatternRecord, pitch: number, way: number): number {
  let next = pitch + way;
  while (!inScale(pattern, next)) next += way;
  return next;
}

/** A pitch moved by `rows` of a unit; NaN where that leaves the lanes. */
function shiftPitch(
  pattern: PatternRecord,
  pitch: number,
  rows: number,
  unit: RowUnit,
): number {
  if (unit === "semitone") return pitch + rows;
  if (unit === "octave") return pitch + 12 * rows;
  if (unit === "lane") return drumLanes[laneIndex(pitch) + rows]?.note ?? NaN;
  let moved = pitch;
  for (let i = 0; i < Math.abs(rows); i++)
    moved = nextTone(pattern, moved, Math.sign(rows));
  return moved;
}

/**
 * The rows of a pitch drag: how many units take the grabbed note from `from` nearest to
 * the row under the pointer, `to` (by scale tones, `to` snapped to the key first).
 */
export function dragRows(
  pattern: PatternRecord,
  from: number,
  to: number,
  unit: RowUnit,
): number {
  if (unit === "semitone") return to - from;
  if (unit === "octave") return Math.round((to - from) / 12);
  if (unit === "lane") {
    const a = laneIndex(from);
    const b = laneIndex(to);
    return a < 0 || b < 0 ? 0 : b - a;
  }
  const target = snapToScale(pattern, to);
  const way = Math.sign(target - from);
  let rows = 0;
  let pitch = from;
  while (way !== 0) {
    const next = nextTone(pattern, pitch, way);
    if ((next - target) * way > 0) break;
    pitch = next;
    rows += way;
  }
  return rows;
}

/** The beats a drag moves by: the grabbed note's start lands on the nearest step. */
export function dragBeats(
  grabbed: Note,
  rawBeats: number,
  step: number,
): number {
  return roundToGrid(grabbed.s + rawBeats, step) - grabbed.s;
}

/** The beats a right-edge drag resizes by: the grabbed note's end lands on the nearest step. */
export function dragResizeBeats(
  grabbed: Note,
  rawBeats: number,
  step: number,
): number {
  const end = grabbed.s + grabbed.d;
  return roundToGrid(end + rawBeats, step) - end;
}

/** A move of the selection: `beats` in time (pulled back by whole `step`s to stay inside the pattern) and `rows` of `unit` in pitch. */
export interface Move {
  beats: number;
  step: number;
  rows: number;
  unit: RowUnit;
}

// Sums of triplet steps miss their line by a hair; this much counts as on it.
const onLine = 1e-9;

// The beats brought back by whole steps until every start lies in 0..length; 0 when
// that reverses the move.
function limitBeats(starts: number[], length: number, move: Move): number {
  const first = Math.min(...starts);
  const last = Math.max(...starts);
  let beats = move.beats;
  if (first + beats < 0)
    beats += Math.ceil(-(first + beats) / move.step - onLine) * move.step;
  if (last + beats > length - onLine)
    beats -=
      (Math.floor((last + beats - length) / move.step + onLine) + 1) *
      move.step;
  const inside = first + beats > -onLine && last + beats < length - onLine;
  return inside && beats * move.beats >= 0 ? beats : 0;
}

// The rows brought back one at a time until every pitch is 0..127 (and a lane for drums).
function limitRows(
  pattern: PatternRecord,
  pitches: number[],
  move: Move,
): number {
  const drums = isDrumPart(pattern.part);
  const fits = (rows: number) =>
    pitches.every((pitch) => {
      const moved = shiftPitch(pattern, pitch, rows, move.unit);
      return drums ? isDrumNote(moved) : moved >= 0 && moved <= 127;
    });
  let rows = move.rows;
  while (rows !== 0 && !fits(rows)) rows -= Math.sign(rows);
  return rows;
}

/**
 * The selection moved as one: as far as it fits inside the pattern and the pitch range,
 * each note keeping its length and velocity. The moved notes stay selected and replace
 * notes at their new pitch and start.
 */
export function moveSelection(
  pattern: PatternRecord,
  selection: Selection,
  move: Move,
): Edit {
  const { selected, rest } = split(pattern, selection);
  if (selected.length === 0) return { pattern, selection };
  const beats = limitBeats(
    selected.map((note) => note.s),
    lengthOf(pattern),
    move,
  );
  const rows = limitRows(
    pattern,
    selected.map((note) => note.p),
    move,
  );
  const moved = selected.map((note) => ({
    ...note,
    p: shiftPitch(pattern, note.p, rows, move.unit),
    s: Math.max(0, note.s + beats),
  }));
  return finishMoved(pattern, rest, moved, selection);
}

/** The selection lengthened (or shortened, for negative beats) by the same beats, each note at least `fineStep` long and ending by the pattern's end. */
export function resizeSelection(
  pattern: PatternRecord,
  selection: Selection,
  beats: number,
): Edit {
  const { selected, rest } = split(pattern, selection);
  const resized = selected.map((note) => ({
    ...note,
    d: Math.max(fineStep, note.d + beats),
  }));
  return finishMoved(pattern, rest, resized, selection);
}

/** The pattern without the selected notes; nothing is selected after. */
export function eraseSelection(
  pattern: PatternRecord,
  selection: Selection,
): Edit {
  const { selected, rest } = split(pattern, selection);
  if (selected.length === 0) return { pattern, selection };
  return finishMoved(pattern, rest, [], []);
}

/** Copied notes and the span they were copied from: from the first start to the last end. */
export interface Clip {
  notes: readonly Note[];
  start: number;
  end: number;
}

/** The selected notes as a clip; null when nothing is selected. */
export function copySelection(
  pattern: PatternRecord,
  selection: Selection,
): Clip | null {
  const notes = selectedNotes(pattern, selection);
  if (notes.length === 0) return null;
  return {
    notes,
    start: Math.min(...notes.map((note) => note.s)),
    end: Math.max(...notes.map((note) => note.s + note.d)),
  };
}

/**
 * The clip pasted with its first start at `at`: by default the start of the bar after
 * the clip's end, or the pattern's first bar when that bar lies past the pattern's end.
 * The pasted notes are the new selection; notes past the end are left out.
 */
export function pasteClip(
  pattern: PatternRecord,
  clip: Clip,
  at?: number,
): Edit {
  const after = barAfter(clip.end);
  const start = at ?? (after < lengthOf(pattern) ? after : 0);
  const offset = start - clip.start;
  const pasted = clip.notes.map((note) => ({ ...note, s: note.s + offset }));
  return finishMoved(pattern, pattern.notes, pasted, []);
}

/** A copy of the selection right after itself (moved by its own span), selected instead of it. */
export function duplicateSelection(
  pattern: PatternRecord,
  selection: Selection,
): Edit {
  const clip = copySelection(pattern, selection);
  if (clip === null) return { pattern, selection };
  const edit = pasteClip(pattern, clip, clip.end);
  return edit.pattern === pattern ? { pattern, selection } : edit;
}

const velocityOf = (value: number) =>
  Math.min(127, Math.max(1, Math.round(value)));

/** The pattern with one note's velocity set (brought into 1..127). */
export function setVelocity(
  pattern: PatternRecord,
  index: number,
  velocity: number,
  selection: Selection,
): Edit {
  const notes = pattern.notes.map((note, i) =>
    i === index ? { ...note, v: velocityOf(velocity) } : note,
  );
  return finishInPlace(pattern, notes, selection);
}

/** One end of a velocity line: a beat and the velocity there. */
export interface VelocityPoint {
  beat: number;
  velocity: number;
}

/**
 * Velocities drawn as a line: every note starting between the two beats (only the
 * selected ones while there is a selection) takes the line's velocity at its start.
 */
export function velocityLine(
  pattern: PatternRecord,
  from: VelocityPoint,
  to: VelocityPoint,
  selection: Selection,
): Edit {
  const [a, b] = from.beat <= to.beat ? [from, to] : [to, from];
  const span = b.beat - a.beat;
  const chosen = new Set(selection);
  const notes = pattern.notes.map((note, i) => {
    const drawn = chosen.size === 0 || chosen.has(i);
    if (!drawn || note.s < a.beat || note.s > b.beat) return note;
    const t = span === 0 ? 1 : (note.s - a.beat) / span;
    const v = velocityOf(a.velocity + (b.velocity - a.velocity) * t);
    return { ...note, v };
  });
  return finishInPlace(pattern, notes, selection);
}

/**
 * A velocity stem dragged to `velocity`: that note takes it, and when it is selected
 * every selected note's velocity is scaled by the same ratio (brought into 1..127).
 */
export function dragVelocity(
  pattern: PatternRecord,
  selection: Selection,
  index: number,
  velocity: number,
): Edit {
  const grabbed = pattern.notes[index];
  if (grabbed === undefined || !selection.includes(index))
    return setVelocity(pattern, index, velocity, selection);
  const ratio = velocityOf(velocity) / grabbed.v;
  const chosen = new Set(selection);
  const notes = pattern.notes.map((note, i) => {
    if (i === index) return { ...note, v: velocityOf(velocity) };
    return chosen.has(i) ? { ...note, v: velocityOf(note.v * ratio) } : note;
  });
  return finishInPlace(pattern, notes, selection);
}

/** The meta row's seed text: "seed 42", or "seed 42 · edited" once the pattern was edited. */
export function seedText(seed: number, edited: boolean): string {
  return edited ? `seed ${seed} · edited` : `seed ${seed}`;
}
