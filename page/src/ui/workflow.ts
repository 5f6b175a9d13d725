import type { HostInfo } from "../bridge/api";
import { cleanNotes } from "../music/cleanNotes";
import { generators } from "../music/generators";
import { noteName, noteNames, wrap, type Note } from "../music/notes";
import { isDrumPart, type GenerationRequest } from "../music/parts";
import {
  isDrumNote,
  keepDrumLanes,
  keepDrumRhythm,
  mutateDrums,
  withoutKick,
} from "../music/drums";
import type { Random } from "../music/random";
import { snapToScale } from "../music/scales";
import {
  deriveSeed,
  isSeed,
  maxSeed,
  mulberry32,
  newSeed,
} from "../music/seed";
import {
  applyKeepMode,
  keepModeLabels,
  mutate,
  type KeepMode,
} from "../music/variation";
import type { EngineId, Settings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import { defaultShape, isDefaultShape, readShape } from "../music/shape";

// The main screen's decisions, kept free of React so that tests can call them
// directly and the component only wires state to them.

/** The status line of a fresh screen. */
export const firstStatus =
  "Press Generate, then drag the piano roll into your DAW.";

/** The error of Variation without a pattern to vary. */
export const variationNeedsPattern =
  "Generate something first, then press Variation.";

/** The status after an undo. */
export const undoneStatus = "Undone. Redo brings it back.";

/** The status after a redo. */
export const redoneStatus = "Redone.";

/** The error of a Seed field that holds no seed. */
export const seedError = `Seed must be a whole number from 0 to ${maxSeed}.`;

/** The tempo the page falls back to when the BPM field holds nothing usable. */
export const fallbackBpm = 142;

/** The BPM field's range. */
export const minBpm = 60;
/** The BPM field's range. */
export const maxBpm = 200;

/** How far the pointer must travel, in CSS pixels, before a press on the roll becomes a drag. */
export const dragThreshold = 6;

/** How often the host is asked for its tempo and transport, in milliseconds. */
export const hostPollMs = 1000;

/** How many patterns Undo can step back through. */
export const historyLimit = 30;

/** The host's tempo rounded to two decimals, or 0 when it reports none: hostBpm({ bpm: 127.999, … }) is 128. */
export function hostBpm(info: Pick<HostInfo, "bpm"> | null): number {
  if (info === null || !(info.bpm > 0)) return 0;
  const bpm = Math.round(info.bpm * 100) / 100;
  // A host reporting an infinite tempo reports none that the page can use.
  return Number.isFinite(bpm) ? bpm : 0;
}

/**
 * The tempo in force: the host's while following a host that reports one, else the page's
 * own. A stored tempo of 0 or less, or not finite, reads as 142: effectiveBpm({ followHost:
 * false, bpm: 0 }, 0) is 142.
 */
export function effectiveBpm(
  settings: Pick<Settings, "followHost" | "bpm">,
  host: number,
): number {
  if (settings.followHost && host !== 0) return host;
  // The document keeps any finite tempo; a zero or negative one would stall the preview
  // and write a file with no usable tempo.
  const own = settings.bpm;
  return Number.isFinite(own) && own > 0 ? own : fallbackBpm;
}

/** The header's host line: "Standalone · v1.0.0 · host 128 BPM ▶"; "" before the first answer. */
export function hostLine(info: HostInfo | null): string {
  if (info === null) return "";
  let line = `${info.format} · v${info.version}`;
  const bpm = hostBpm(info);
  if (bpm !== 0) {
    // String() writes the shortest form: 128, 127.5, 120.33.
    line += ` · host ${String(bpm)} BPM`;
    if (info.playing) line += " ▶";
  }
  return line;
}

/** The BPM field's text as a stored tempo: "250" gives 200, "" and "0" give 142, "75.5" gives 75.5. */
export function bpmFromField(text: string): number {
  const value = Number(text);
  // Number("") is 0, so the empty field takes the same road as a typed zero.
  if (text.trim() === "" || !Number.isFinite(value) || value === 0)
    return fallbackBpm;
  return Math.min(maxBpm, Math.max(minBpm, value));
}

/**
 * The seed the Seed field asks for: the typed seed, or a new one drawn from `random`
 * when the field is empty; an error for anything but a whole number 0..2^32 − 1.
 * seedFromField(" 42 ") is 42; seedFromField("1.5") and seedFromField("-1") are errors.
 */
export function seedFromField(
  text: string,
  random: Random = Math.random,
): { ok: true; seed: number } | { ok: false; error: string } {
  const trimmed = text.trim();
  if (trimmed === "") return { ok: true, seed: newSeed(random) };
  const seed = /^\d+$/.test(trimmed) ? Number(trimmed) : NaN;
  return isSeed(seed) ? { ok: true, seed } : { ok: false, error: seedError };
}

/** A name's version: nameVersion("A lead #537 v3") is 3; a name without one, and "v0" or "v1", are version 1. */
export function nameVersion(name: string): number {
  const match = / v(\d+)$/.exec(name);
  return match === null ? 1 : Math.max(1, Number(match[1]));
}

/**
 * The seed of a variation of `current`: derived from the current seed and the version
 * the variation gets, so a chain of variations replays from its first seed. A pattern
 * without a seed (an AI one, or one stored before seeds) gives `fresh` instead.
 */
export function variationSeed(
  current: Pick<PatternRecord, "name" | "seed">,
  fresh: number,
): number {
  if (current.seed === undefined) return fresh;
  return deriveSeed(current.seed, nameVersion(raiseVersion(current.name)));
}

/** The name with its version raised: "A lead #537" gives "A lead #537 v2", "X v3" gives "X v4", "X v0" gives "X v2". */
export function raiseVersion(name: string): string {
  const match = / v(\d+)$/.exec(name);
  // A "v0" or "v1" reads as the first version, so its successor is v2.
  const base = match === null ? name : name.slice(0, match.index);
  return `${base} v${nameVersion(name) + 1}`;
}

/** A fresh pattern's name: root, part and a number from 100 to 999, as in "A lead #537". */
export function freshName(
  root: number,
  part: string,
  random: Random = Math.random,
): string {
  const number = Math.floor(random() * 900 + 100);
  return `${noteNames[wrap(root, 12)]} ${part} #${number}`;
}

/** The exported file's name: freshName "A lead #537" at 142 BPM in A gives "Lumeno_A_lead_#537_A_142bpm.mid". */
export function midiFileName(
  pattern: Pick<PatternRecord, "name" | "root"> | null,
  bpm: number,
): string {
  if (pattern === null) return "";
  const root = noteNames[wrap(Math.round(pattern.root), 12)];
  // Math.round rounds halves up, as the name rule asks: 120.5 gives 121.
  const joined = `Lumeno_${pattern.name}_${root}_${Math.round(bpm)}bpm`;
  // Hosts and file systems differ in what they accept; these characters pass everywhere.
  return `${joined.replace(/[^A-Za-z0-9_#-]+/g, "_")}.mid`;
}

/** The lowest and highest note as "A2–E4", or a lone en dash without notes. */
export function pitchRange(notes: readonly Pick<Note, "p">[]): string {
  if (notes.length === 0) return "–";
  let low = Infinity;
  let high = -Infinity;
  for (const note of notes) {
    low = Math.min(low, note.p);
    high = Math.max(high, note.p);
  }
  return `${noteName(low)}–${noteName(high)}`;
}

/** The key and length the roll shows: the pattern's, or the settings' without a pattern. */
export function rollKey(
  pattern: PatternRecord | null,
  settings: Pick<Settings, "root" | "scale" | "bars">,
): Pick<PatternRecord, "root" | "scale" | "bars"> {
  if (pattern !== null) return pattern;
  return { root: settings.root, scale: settings.scale, bars: settings.bars };
}

/** Everything `generate` decided before any notes are made. */
export interface GenerationPlan {
  /** The request for the generator or the AI. */
  request: GenerationRequest;
  /** Whether this is a variation of the current pattern. */
  variation: boolean;
  /** The pattern whose notes a keep mode merges with the new ones, or null. */
  keepSource: PatternRecord | null;
  /** The keep mode in force when there is a keep source. */
  lock: KeepMode;
  /** Whether a keep mode was set but skipped because one side is drums and the other is not. */
  keepSkipped?: boolean;
}

/** A plan, or the error to show instead. */
export type PlanResult =
  ({ ok: true } & GenerationPlan) | { ok: false; error: string };

/**
 * What Generate (or Variation) will ask for. A variation takes part, key and scale from the
 * pattern, not the menus; with a keep mode on and notes to keep, the length is the pattern's.
 */
export function planGeneration(
  settings: Settings,
  pattern: PatternRecord | null,
  variation: boolean,
  bpm: number,
): PlanResult {
  const hasNotes = pattern !== null && pattern.notes.length > 0;
  if (variation && !hasNotes)
    return { ok: false, error: variationNeedsPattern };
  const source = variation && pattern !== null ? pattern : settings;
  const keeping = settings.lock !== "none" && hasNotes;
  // Drum lanes are not pitches and a melody has no lanes: neither side's rhythm, melody
  // or half means anything to the other, so Keep applies only between like parts.
  const keepSkipped =
    keeping && isDrumPart(pattern.part) !== isDrumPart(source.part);
  const keepSource = keeping && !keepSkipped ? pattern : null;
  // A variation or a kept pattern keeps the shape it was made with; anything else is
  // made with the Shape row's controls.
  const shapeSource = variation ? pattern : keepSource;
  const shape =
    shapeSource === null ? settings.shape : readShape(shapeSource.shape);
  return {
    ok: true,
    variation,
    keepSource,
    lock: settings.lock,
    ...(keepSkipped ? { keepSkipped } : {}),
    request: {
      part: source.part,
      root: source.root,
      scale: source.scale,
      bars: (keepSource ?? source).bars,
      bpm,
      idea: settings.idea.trim(),
      snap: settings.snap,
      drumKick: settings.drumKick,
      shape,
    },
  };
}

/**
 * The notes and name an engine made, before keep mode, key forcing and cleaning: with
 * the seed the built-in engine drew them from, or marked as the AI's.
 */
export interface MadePattern {
  name: string;
  notes: readonly Note[];
  seed?: number;
  ai?: true;
}

/**
 * The built-in engine, drawing only from `random`, which is seeded by `seed` unless a
 * caller hands in the stream it already drew from with that seed: a mutation of the
 * current notes for a variation, else the part's generator and then the name's number.
 * The same plan, current pattern and seed always give the same result.
 */
export function builtinPattern(
  plan: GenerationPlan,
  current: PatternRecord | null,
  seed: number,
  random: Random = mulberry32(seed),
): MadePattern {
  const { request } = plan;
  if (plan.variation && current !== null) {
    return {
      name: raiseVersion(current.name),
      notes: isDrumPart(current.part)
        ? mutateDrums(current.notes, current.bars * 4, random)
        : mutate(request, current.notes, random),
      seed,
    };
  }
  const notes = generators[request.part]({ ...request, seed }, random);
  const name = freshName(request.root, request.part, random);
  return { name, notes, seed };
}

/**
 * A keep mode on drums: "rhythm" keeps every hit's lane and sixteenth and redraws the
 * velocities (keepDrumRhythm); "melody" keeps which lanes play and redraws their figures
 * (keepDrumLanes); "firstHalf" keeps the first half as for any part; "none" is all new.
 */
export function keepDrums(
  mode: string,
  kept: readonly Note[],
  fresh: readonly Note[],
  lengthBeats: number,
): Note[] {
  if (mode === "rhythm") return keepDrumRhythm(kept, fresh);
  if (mode === "melody") return keepDrumLanes(kept, fresh);
  return applyKeepMode(mode, kept, fresh, lengthBeats);
}

/** The pattern record to show: keep mode applied, pitches forced into the key when asked, notes cleaned. */
export function finishPattern(
  plan: GenerationPlan,
  made: MadePattern,
): PatternRecord {
  const { request, keepSource } = plan;
  const length = request.bars * 4;
  let notes: readonly Note[] = made.notes;
  const drums = isDrumPart(request.part);
  if (keepSource !== null)
    notes = drums
      ? keepDrums(plan.lock, keepSource.notes, notes, length)
      : applyKeepMode(plan.lock, keepSource.notes, notes, length);
  // Drum notes are lanes of the drum map, not pitches of a key.
  if (request.snap && !drums)
    notes = notes.map((note) => ({ ...note, p: snapToScale(request, note.p) }));
  // Whatever made them (an AI reply, an old pattern kept), drum notes off the eight lanes
  // would be silent in the kit, hidden in the roll and random percussion in a DAW.
  if (drums) notes = notes.filter((note) => isDrumNote(note.p));
  if (drums && request.drumKick === false) notes = withoutKick(notes);
  const shape = request.shape ?? defaultShape;
  return {
    name: made.name,
    bars: request.bars,
    root: request.root,
    scale: request.scale,
    part: request.part,
    ...(made.seed === undefined ? {} : { seed: made.seed }),
    ...(made.ai === true ? { ai: true } : {}),
    ...(isDefaultShape(shape) ? {} : { shape }),
    notes: cleanNotes(notes, length),
  };
}

/** Why the status line says nothing was kept, when Keep met drums on one side only. */
export const keepSkippedNote = "Keep does not apply between drums and melody";

/** The status after a new pattern: "Variation ready (kept: rhythm). Drag the piano roll into your DAW." */
export function readyStatus(engine: EngineId, plan: GenerationPlan): string {
  const kind =
    engine === "key" ? "AI pattern" : plan.variation ? "Variation" : "Pattern";
  let kept = "";
  if (plan.keepSkipped === true) kept = ` (${keepSkippedNote})`;
  if (plan.keepSource !== null) {
    const label = keepModeLabels[plan.lock];
    const cut = label.indexOf(" (");
    kept = ` (kept: ${(cut < 0 ? label : label.slice(0, cut)).toLowerCase()})`;
  }
  return `${kind} ready${kept}. Drag the piano roll into your DAW.`;
}

/** Whether a key press lands in a text field or menu, which keeps its own keys (undo, arrows, select all). */
export function inField(target: EventTarget | null): boolean {
  return (
    typeof Element !== "undefined" &&
    target instanceof Element &&
    target.closest("input, textarea, select") !== null
  );
}

/** Whether a key press switches the roll between dragging and editing: E alone, never inside fields. */
export function rollModeKey(event: {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}): boolean {
  if (inField(event.target)) return false;
  if (event.metaKey || event.ctrlKey || event.altKey) return false;
  return event.key === "e" || event.key === "E";
}

/** What a key press asks of the history, if anything: Cmd/Ctrl+Z undoes, with Shift it redoes; never inside fields. */
export function undoKeyAction(event: {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  target: EventTarget | null;
}): "undo" | "redo" | null {
  // Text fields and menus keep their own undo; the screen's history must not steal it.
  if (inField(event.target)) return null;
  if (!event.metaKey && !event.ctrlKey) return null;
  if (event.key.toLowerCase() !== "z") return null;
  return event.shiftKey ? "redo" : "undo";
}

/** A remembered press on the drag area. */
export interface DragPress {
  x: number;
  y: number;
  started: boolean;
}

/** Whether a move to (x, y) turns the press into a drag: at least 6 px away and not started yet. */
export function dragShouldStart(
  press: DragPress | null,
  x: number,
  y: number,
): boolean {
  if (press === null || press.started) return false;
  return Math.hypot(x - press.x, y - press.y) >= dragThreshold;
}
