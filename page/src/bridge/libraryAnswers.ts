import type {
  LibraryDamagedEntry,
  LibraryEntry,
  LibraryMidiEntry,
  LibraryOkEntry,
} from "../library/libraryItem";
import { maxRating } from "../library/libraryItem";
import { isPartId } from "../music/parts";
import { isScaleId } from "../music/scales";
import { base64ToBytes } from "./base64";

// The library's answers cross the bridge as JSON from files anyone may have edited;
// each is read member by member so the page can trust the declared types.

/** The library folder's listing: entries in the native side's order; error "" on success. */
export interface LibraryList {
  folder: string;
  entries: LibraryEntry[];
  error: string;
}

/** One item's files: the item text ("" without one), the MIDI bytes (null without them). */
export interface LibraryFiles {
  item: string;
  midi: Uint8Array<ArrayBuffer> | null;
  error: string;
}

/** What an item may be changed in; members left out stay as stored. */
export interface LibraryChanges {
  tags?: readonly string[];
  rating?: number;
  name?: string;
}

/** The error an answer without its error member reads as: the native side did not answer as agreed. */
export const libraryNoAnswerError =
  "The library did not answer, so nothing was changed.";

type Members = Record<string, unknown>;

function members(value: unknown): Members {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Members)
    : {};
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function isText(value: unknown): value is string {
  return typeof value === "string";
}

/** The answer's error: its text, or the no-answer error when it has none. */
function errorOf(m: Members): string {
  return isText(m.error) ? m.error : libraryNoAnswerError;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function isRating(value: unknown): value is number {
  return (
    Number.isInteger(value) &&
    (value as number) >= 0 &&
    (value as number) <= maxRating
  );
}

function toOkEntry(id: string, m: Members): LibraryOkEntry | null {
  const { kind, name, part, root, scale, bars, bpm, tags, rating, savedAt } = m;
  if (kind !== "pattern" && kind !== "stack") return null;
  if (!isText(name) || !isPartId(part) || !isScaleId(scale)) return null;
  if (!Number.isInteger(root) || !isFiniteNumber(bars) || !isFiniteNumber(bpm))
    return null;
  if (!Array.isArray(tags) || !tags.every(isText)) return null;
  if (!isRating(rating) || !isText(savedAt)) return null;
  return {
    id,
    state: "ok",
    kind,
    name,
    part,
    root: root as number,
    scale,
    bars,
    bpm,
    tags: [...tags],
    rating,
    savedAt,
  };
}

function toDamagedEntry(id: string, m: Members): LibraryDamagedEntry | null {
  return isText(m.name) && isText(m.reason)
    ? { id, state: "damaged", name: m.name, reason: m.reason }
    : null;
}

function toMidiEntry(id: string, m: Members): LibraryMidiEntry | null {
  return isText(m.name) ? { id, state: "midi", name: m.name } : null;
}

/** One listed entry, or null when it does not read as any of the three kinds. */
export function toLibraryEntry(value: unknown): LibraryEntry | null {
  const m = members(value);
  if (!isText(m.id) || m.id === "") return null;
  if (m.state === "ok") return toOkEntry(m.id, m);
  if (m.state === "damaged") return toDamagedEntry(m.id, m);
  if (m.state === "midi") return toMidiEntry(m.id, m);
  return null;
}

/** The listing; entries that do not read are left out. */
export function toLibraryList(value: unknown): LibraryList {
  const m = members(value);
  const listed = Array.isArray(m.entries) ? m.entries : [];
  const entries: LibraryEntry[] = [];
  for (const item of listed) {
    const entry = toLibraryEntry(item);
    if (entry !== null) entries.push(entry);
  }
  return { folder: text(m.folder), entries, error: errorOf(m) };
}

/** An item's files; MIDI text that is not base64 reads as no MIDI. */
export function toLibraryFiles(value: unknown): LibraryFiles {
  const m = members(value);
  const midi = text(m.midi);
  return {
    item: text(m.item),
    midi: midi === "" ? null : base64ToBytes(midi),
    error: errorOf(m),
  };
}

/** A save's answer: the new item's id, or "" with the error. */
export function toLibrarySaved(value: unknown): { id: string; error: string } {
  const m = members(value);
  const id = text(m.id);
  const error = errorOf(m);
  return {
    id,
    error: id === "" && error === "" ? libraryNoAnswerError : error,
  };
}

/** An answer that carries only an error ("" on success). */
export function toLibraryDone(value: unknown): { error: string } {
  return { error: errorOf(members(value)) };
}
