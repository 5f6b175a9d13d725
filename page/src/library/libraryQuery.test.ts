import { describe, expect, it } from "vitest";
import type { LibraryEntry, LibraryOkEntry } from "./libraryItem";
import { queryLibrary, type LibraryQuery } from "./libraryQuery";

function ok(
  id: string,
  name: string,
  changes: Partial<LibraryOkEntry> = {},
): LibraryOkEntry {
  return {
    id,
    state: "ok",
    kind: "pattern",
    name,
    part: "lead",
    root: 9,
    scale: "minor",
    bars: 4,
    bpm: 142,
    tags: [],
    rating: 0,
    savedAt: "2026-01-01T00:00:00.000Z",
    ...changes,
  };
}

const entries: readonly LibraryEntry[] = [
  ok("a", "Night drive", {
    tags: ["Dark", "peak time"],
    rating: 4,
    savedAt: "2026-03-01T10:00:00.000Z",
  }),
  ok("b", "acid rain", {
    part: "acid",
    root: 2,
    tags: ["squelch"],
    rating: 5,
    savedAt: "2026-02-01T10:00:00.000Z",
  }),
  ok("c", "Bassline dark", {
    part: "bass",
    scale: "phryg",
    bars: 8,
    rating: 4,
    savedAt: "2026-04-01T10:00:00.000Z",
  }),
  ok("d", "Über stab", {
    kind: "stack",
    part: "stabs",
    bars: 16,
    savedAt: "2026-04-01T10:00:00.000Z",
  }),
  {
    id: "e",
    state: "damaged",
    name: "broken dark.lumeno.json",
    reason: "not JSON",
  },
  { id: "f", state: "midi", name: "old acid.mid" },
];

const ids = (query: Partial<LibraryQuery>) =>
  queryLibrary(entries, { text: "", sort: "date", ...query }).map(
    (entry) => entry.id,
  );

describe("queryLibrary", () => {
  it.each([
    ["", ["c", "d", "a", "b", "e", "f"]],
    ["   ", ["c", "d", "a", "b", "e", "f"]],
    ["dark", ["c", "a", "e"]],
    ["DARK night", ["a"]],
    ["peak", ["a"]],
    ["peak time", ["a"]],
    ["time dark", ["a"]],
    ["acid", ["b", "f"]],
    ["squel", ["b"]],
    ["über", ["d"]],
    ["dark squelch", []],
    ["not", []],
    ["json", ["e"]],
  ])("searches %j in names and tags", (text, expected) => {
    expect(ids({ text })).toEqual(expected);
  });

  it("wants each word inside one name or one tag, not across a tag's edge", () => {
    expect(ids({ text: "darkpeak" })).toEqual([]);
    expect(ids({ text: "k p" })).toEqual(["a"]);
  });

  it.each<[Partial<LibraryQuery>, string[]]>([
    [{ part: "acid" }, ["b"]],
    [{ root: 2 }, ["b"]],
    [{ root: 9 }, ["c", "d", "a"]],
    [{ scale: "phryg" }, ["c"]],
    [{ bars: 16 }, ["d"]],
    [{ minRating: 4 }, ["c", "a", "b"]],
    [{ minRating: 0 }, ["c", "d", "a", "b"]],
    [{ minRating: 4, bars: 4 }, ["a", "b"]],
    [{ minRating: 4, text: "dark" }, ["c", "a"]],
    [{ part: "drums" }, []],
  ])("filters good entries only by %j", (query, expected) => {
    expect(ids(query)).toEqual(expected);
  });

  it.each<[LibraryQuery["sort"], string[]]>([
    ["date", ["c", "d", "a", "b", "e", "f"]],
    ["name", ["b", "c", "e", "a", "f", "d"]],
    ["rating", ["b", "c", "a", "d", "e", "f"]],
  ])("sorts by %s", (sort, expected) => {
    expect(ids({ sort })).toEqual(expected);
  });

  it("sorts names ignoring case and puts equal names in id order", () => {
    const list = [
      ok("2", "beta"),
      ok("1", "Beta"),
      ok("3", "alpha"),
      ok("0", "BETA"),
    ];
    const result = queryLibrary(list, { text: "", sort: "name" });
    expect(result.map((entry) => entry.id)).toEqual(["3", "0", "1", "2"]);
  });

  it("returns a new list and leaves the entries as they were", () => {
    const list = [...entries];
    const copy = structuredClone(list);
    const result = queryLibrary(list, { text: "", sort: "name" });
    expect(result).not.toBe(list);
    expect(list).toEqual(copy);
    expect(list.map((entry) => entry.id)).toEqual([
      "a",
      "b",
      "c",
      "d",
      "e",
      "f",
    ]);
  });

  it("finds and orders the right entries among 10,000", () => {
    const words = ["dark", "acid", "warm", "peak", "deep"];
    const many = Array.from({ length: 10_000 }, (_, i) =>
      ok(`id${String(i).padStart(5, "0")}`, `Pattern ${i}`, {
        tags: [words[i % 5], `group ${"ABCDEFG"[i % 7]}`],
        rating: i % 6,
        bars: [2, 4, 8, 16][i % 4],
        savedAt: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
      }),
    );
    const query: LibraryQuery = {
      text: "ACID group",
      minRating: 5,
      bars: 4,
      sort: "date",
    };
    // Tag "acid" is i % 5 == 1, rating 5 is i % 6 == 5, bars 4 is i % 4 == 1:
    // i ≡ 1 (mod 20) and i ≡ 5 (mod 6), so i ≡ 41 (mod 60); newest (largest i) first.
    const expected: string[] = [];
    for (let i = 9_941; i >= 0; i -= 60)
      expected.push(`id${String(i).padStart(5, "0")}`);
    const first = queryLibrary(many, query);
    expect(first.map((entry) => entry.id)).toEqual(expected);
    // The next keystroke narrows the same entries, read from the cached rows.
    const narrowed = queryLibrary(many, { ...query, text: "ACID group f" });
    expect(narrowed.map((entry) => entry.id)).toEqual(
      expected.filter((id) => Number(id.slice(2)) % 7 === 5),
    );
  });

  it("orders one list the same whichever orders were asked of it before", () => {
    const sorts = ["name", "date", "rating"] as const;
    const fresh = sorts.map((sort) =>
      queryLibrary([...entries], { text: "", sort }).map((e) => e.id),
    );
    for (const sort of [...sorts, ...sorts].reverse())
      queryLibrary(entries, { text: "dark", sort });
    const again = sorts.map((sort) =>
      queryLibrary(entries, { text: "", sort }).map((e) => e.id),
    );
    expect(again).toEqual(fresh);
    expect(new Set(fresh.map((ids) => ids.join())).size).toBe(3);
  });
});
