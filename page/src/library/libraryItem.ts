import type { PartId } from "../music/parts";
import type { ScaleId } from "../music/scales";
import { readShape, type Shape } from "../music/shape";
import {
  clampUnit,
  defaultSettings,
  normalizePattern,
  normalizeStack,
} from "../state/document";
import type { PatternRecord } from "../state/pattern";
import {
  keyPattern,
  selectedPattern,
  stackBars,
  stackName,
  type StackRecord,
} from "../state/stack";

// A library item is one `<name>.lumeno.json` file beside its `<name>.mid`. The files
// live in a folder the user can open, copy and edit by hand, so reading them must
// survive anything: a broken file becomes a damaged entry, never an exception.

/** The item format this page writes; a file with a higher number was made by a newer version. */
export const libraryFormat = 1;

/** The highest rating an item can carry; 0 is unrated. */
export const maxRating = 5;

/** What an item holds besides its music. */
interface LibraryItemBase {
  format: typeof libraryFormat;
  name: string;
  /** When it was saved, as ISO-8601 text; "" when a file gave no readable time. */
  savedAt: string;
  tags: string[];
  rating: number;
  bpm: number;
  swing: number;
  shape: Shape;
}

/** A saved single pattern. */
export interface LibraryPatternItem extends LibraryItemBase {
  kind: "pattern";
  pattern: PatternRecord;
}

/** A saved stack of layers. */
export interface LibraryStackItem extends LibraryItemBase {
  kind: "stack";
  stack: StackRecord;
}

/** The content of one `.lumeno.json` file. */
export type LibraryItem = LibraryPatternItem | LibraryStackItem;

/** What the caller saves: a pattern or a stack, and how it is described. */
export interface LibraryItemDetails {
  name: string;
  tags: readonly string[];
  rating: number;
  bpm: number;
  swing: number;
  shape: Shape;
  savedAt: Date | string;
}

/** Metadata of a good item, as the list of the library folder gives it. */
export interface LibraryOkEntry {
  id: string;
  state: "ok";
  kind: LibraryItem["kind"];
  name: string;
  part: PartId;
  root: number;
  scale: ScaleId;
  bars: number;
  bpm: number;
  tags: string[];
  rating: number;
  savedAt: string;
}

/** An item file that could not be read; `name` is its file name. */
export interface LibraryDamagedEntry {
  id: string;
  state: "damaged";
  name: string;
  reason: string;
}

/** A MIDI file in the library folder without its item file. */
export interface LibraryMidiEntry {
  id: string;
  state: "midi";
  name: string;
}

/** One row of the library list. */
export type LibraryEntry =
  LibraryOkEntry | LibraryDamagedEntry | LibraryMidiEntry;

type Members = Record<string, unknown>;

function isRecord(value: unknown): value is Members {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Tags trimmed, empty ones dropped and repeats (ignoring case) dropped, first spelling and order kept. */
export function cleanTags(tags: readonly string[]): string[] {
  const seen = new Set<string>();
  const result: string[] = [];
  for (const tag of tags) {
    const trimmed = tag.trim();
    const key = trimmed.toLowerCase();
    if (trimmed === "" || seen.has(key)) continue;
    seen.add(key);
    result.push(trimmed);
  }
  return result;
}

/** Stored tags: a list holding anything but texts reads as no tags at all. */
function readTags(value: unknown): string[] {
  return Array.isArray(value) && value.every((tag) => typeof tag === "string")
    ? cleanTags(value)
    : [];
}

function readRating(value: unknown): number {
  return Number.isInteger(value) &&
    (value as number) >= 0 &&
    (value as number) <= maxRating
    ? (value as number)
    : 0;
}

function readBpm(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0
    ? value
    : defaultSettings.bpm;
}

/**
 * A time as full ISO-8601 text, so texts of one length sort as times: a Date, or a
 * text Date can read ("2026-12-18" gives "2026-12-18T00:00:00.000Z"); "" for anything else.
 */
function readSavedAt(value: unknown): string {
  const time =
    value instanceof Date
      ? value.getTime()
      : typeof value === "string"
        ? Date.parse(value)
        : NaN;
  return Number.isNaN(time) ? "" : new Date(time).toISOString();
}

/** The described members as stored by whoever wrote them, not yet checked. */
type LooseDetails = {
  [K in Exclude<keyof LibraryItemDetails, "name">]?: unknown;
};

/** The members every item has, each odd one read as its default. */
function itemBase(name: string, details: LooseDetails): LibraryItemBase {
  return {
    format: libraryFormat,
    name,
    savedAt: readSavedAt(details.savedAt),
    tags: readTags(details.tags),
    rating: readRating(details.rating),
    bpm: readBpm(details.bpm),
    swing: clampUnit(details.swing, defaultSettings.swing),
    shape: readShape(details.shape),
  };
}

type ItemContent = { pattern: PatternRecord } | { stack: StackRecord };

function withContent(base: LibraryItemBase, content: ItemContent): LibraryItem {
  return "pattern" in content
    ? { ...base, kind: "pattern", pattern: content.pattern }
    : { ...base, kind: "stack", stack: content.stack };
}

/**
 * An item for a pattern or a stack. Tags are cleaned; a rating that is not a whole
 * number 0..5, a tempo that is not a positive number, an invalid time and any odd
 * swing or shape member are stored as a file's would be read.
 */
export function makeLibraryItem(
  content: ItemContent,
  details: LibraryItemDetails,
): LibraryItem {
  return withContent(itemBase(details.name, details), content);
}

/** A stack of a file: null when it is not an object or none of its layers is usable. */
function readStack(value: unknown): StackRecord | null {
  if (!isRecord(value)) return null;
  const stack = normalizeStack(value, null);
  return stack.layers.length > 0 ? stack : null;
}

type ReadResult = { item: LibraryItem } | { damaged: string };

function readJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The music of a file's members by kind, or the reason it cannot be read. */
function readContent(stored: Members): ItemContent | string {
  if (stored.kind === "pattern") {
    const pattern = normalizePattern(stored.pattern);
    return pattern === null ? "the pattern is unreadable" : { pattern };
  }
  if (stored.kind === "stack") {
    const stack = readStack(stored.stack);
    return stack === null ? "the stack has no readable layer" : { stack };
  }
  return "unknown kind";
}

function fallbackName(content: ItemContent): string {
  return "pattern" in content ? content.pattern.name : stackName(content.stack);
}

/**
 * The item in a `.lumeno.json` file's text, or a short reason why it is damaged. Only
 * what makes the music unusable damages an item (not JSON, no valid format, a newer
 * format, an unknown kind, a pattern or stack the document's readers reject); odd
 * tags, rating, tempo, swing, shape or time read as their defaults, and a missing
 * name as the pattern's or stack's.
 */
export function readLibraryItem(text: string): ReadResult {
  const stored = readJson(text);
  if (stored === undefined) return { damaged: "not JSON" };
  if (!isRecord(stored)) return { damaged: "not a library item" };
  const format = stored.format;
  if (!Number.isInteger(format) || (format as number) < 1)
    return { damaged: "no valid format number" };
  if ((format as number) > libraryFormat)
    return { damaged: "made by a newer version" };
  const content = readContent(stored);
  if (typeof content === "string") return { damaged: content };
  const name =
    typeof stored.name === "string" ? stored.name : fallbackName(content);
  return { item: withContent(itemBase(name, stored), content) };
}

/** The text written to an item file: members always in one order, indented by two spaces. */
export function libraryItemText(item: LibraryItem): string {
  const head = {
    format: item.format,
    kind: item.kind,
    name: item.name,
    savedAt: item.savedAt,
    tags: item.tags,
    rating: item.rating,
    bpm: item.bpm,
    swing: item.swing,
    shape: item.shape,
  };
  const body =
    item.kind === "pattern" ? { pattern: item.pattern } : { stack: item.stack };
  return `${JSON.stringify({ ...head, ...body }, null, 2)}\n`;
}

/**
 * The list entry of a good item. A stack shows the selected layer's part (the first
 * layer's where the selection is off), the stack's key (that of its first melodic
 * layer, see keyPattern) and its longest layer's length.
 */
export function entryOf(id: string, item: LibraryItem): LibraryOkEntry {
  const music = musicOf(item);
  return {
    id,
    state: "ok",
    kind: item.kind,
    name: item.name,
    part: music.part,
    root: music.root,
    scale: music.scale,
    bars: music.bars,
    bpm: item.bpm,
    tags: item.tags,
    rating: item.rating,
    savedAt: item.savedAt,
  };
}

function musicOf(item: LibraryItem): {
  part: PartId;
  root: number;
  scale: ScaleId;
  bars: number;
} {
  if (item.kind === "pattern") return item.pattern;
  const { stack } = item;
  // A caller may hand over a stack without layers; its entry shows a fresh page's key.
  const shown =
    selectedPattern(stack) ?? stack.layers[0]?.pattern ?? defaultSettings;
  const key = keyPattern(stack) ?? shown;
  return {
    part: shown.part,
    root: key.root,
    scale: key.scale,
    bars: stackBars(stack.layers),
  };
}
