import type { PartId } from "../music/parts";
import type { ScaleId } from "../music/scales";
import type { LibraryEntry, LibraryOkEntry } from "./libraryItem";

/** The orders the library list offers. */
export type LibrarySort = "date" | "name" | "rating";

/** What the library list shows: a search text, filters (each off while undefined) and an order. */
export interface LibraryQuery {
  text: string;
  part?: PartId;
  root?: number;
  scale?: ScaleId;
  bars?: number;
  minRating?: number;
  sort: LibrarySort;
}

/** An entry with what searching and sorting read from it, worked out once. */
interface PreparedEntry {
  entry: LibraryEntry;
  name: string;
  tags: readonly string[];
  time: number;
  rating: number;
}

// The list is queried on every keystroke over thousands of entries, and the native side
// hands over the same entry objects until the folder changes, so each entry is lowered
// and its time parsed once; the cache lets go of entries no list holds any more.
const preparedEntries = new WeakMap<LibraryEntry, PreparedEntry>();

function prepare(entry: LibraryEntry): PreparedEntry {
  const cached = preparedEntries.get(entry);
  if (cached !== undefined) return cached;
  const ok = entry.state === "ok";
  const time = ok ? Date.parse(entry.savedAt) : NaN;
  const prepared = {
    entry,
    name: entry.name.toLowerCase(),
    tags: ok ? entry.tags.map((tag) => tag.toLowerCase()) : [],
    // Entries without a readable time sort as the oldest.
    time: Number.isNaN(time) ? -Infinity : time,
    rating: ok ? entry.rating : 0,
  };
  preparedEntries.set(entry, prepared);
  return prepared;
}

/** The search words of a text, lower-cased: "  Dark  Acid" gives ["dark", "acid"]. */
function searchWords(text: string): string[] {
  return text
    .toLowerCase()
    .split(/\s+/)
    .filter((word) => word !== "");
}

function matchesWords(row: PreparedEntry, words: readonly string[]): boolean {
  return words.every(
    (word) =>
      row.name.includes(word) || row.tags.some((tag) => tag.includes(word)),
  );
}

function hasFilters(query: LibraryQuery): boolean {
  return [
    query.part,
    query.root,
    query.scale,
    query.bars,
    query.minRating,
  ].some((filter) => filter !== undefined);
}

function matchesFilters(entry: LibraryOkEntry, query: LibraryQuery): boolean {
  return (
    (query.part === undefined || entry.part === query.part) &&
    (query.root === undefined || entry.root === query.root) &&
    (query.scale === undefined || entry.scale === query.scale) &&
    (query.bars === undefined || entry.bars === query.bars) &&
    (query.minRating === undefined || entry.rating >= query.minRating)
  );
}

/** Whether a row shows: its words match, and any filter set holds for a good entry. */
function matches(
  row: PreparedEntry,
  words: readonly string[],
  query: LibraryQuery,
  filtered: boolean,
): boolean {
  if (!matchesWords(row, words)) return false;
  if (!filtered) return true;
  // Damaged and plain MIDI entries have no key, part or rating to filter by.
  return row.entry.state === "ok" && matchesFilters(row.entry, query);
}

function compareNumbers(a: number, b: number): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function byId(a: PreparedEntry, b: PreparedEntry): number {
  const [x, y] = [a.entry.id, b.entry.id];
  return x < y ? -1 : x > y ? 1 : 0;
}

function byDate(a: PreparedEntry, b: PreparedEntry): number {
  return compareNumbers(b.time, a.time) || byId(a, b);
}

const nameCollator = new Intl.Collator(undefined, { sensitivity: "accent" });

function byName(a: PreparedEntry, b: PreparedEntry): number {
  return nameCollator.compare(a.entry.name, b.entry.name) || byId(a, b);
}

function byRating(a: PreparedEntry, b: PreparedEntry): number {
  return compareNumbers(b.rating, a.rating) || byDate(a, b);
}

const orders: Readonly<
  Record<LibrarySort, (a: PreparedEntry, b: PreparedEntry) => number>
> = { date: byDate, name: byName, rating: byRating };

// Sorting thousands of names by the user's language takes longer than a frame, and the
// order of a list does not depend on the search or the filters: each list the native
// side hands over is sorted once per order, and each query filters that sorted list.
const sortedLists = new WeakMap<
  readonly LibraryEntry[],
  Partial<Record<LibrarySort, readonly PreparedEntry[]>>
>();

function sortedRows(
  entries: readonly LibraryEntry[],
  sort: LibrarySort,
): readonly PreparedEntry[] {
  let sorted = sortedLists.get(entries);
  if (sorted === undefined) {
    sorted = {};
    sortedLists.set(entries, sorted);
  }
  const cached = sorted[sort];
  if (cached !== undefined) return cached;
  const rows = entries.map(prepare).sort(orders[sort]);
  sorted[sort] = rows;
  return rows;
}

/**
 * The entries the query shows, in its order, as a new list. Every word of the text must
 * appear, ignoring case, in the name or in one of the tags. The filters hold for good
 * entries only: damaged and plain MIDI entries show while no filter is set, matched by
 * name. Dates sort newest first, names by the user's language ignoring case, ratings
 * highest first then newest; entries that tie are in id order.
 */
export function queryLibrary(
  entries: readonly LibraryEntry[],
  query: LibraryQuery,
): LibraryEntry[] {
  const words = searchWords(query.text);
  const filtered = hasFilters(query);
  const result: LibraryEntry[] = [];
  for (const row of sortedRows(entries, query.sort))
    if (matches(row, words, query, filtered)) result.push(row.entry);
  return result;
}
