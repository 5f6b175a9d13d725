import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { entryOf, readLibraryItem } from "./libraryItem";

/** What a case expects: a good entry without its id, or the reason a file is damaged. */
type ExpectedEntry =
  Record<string, unknown> | { state: "damaged"; reason: string };

interface LibraryCase {
  name: string;
  text: string;
  entry: ExpectedEntry;
}

// The cases the native list reads as well, so the list the plug-in builds from the
// folder shows what the page would read from the same files.
const pageDir = join(dirname(fileURLToPath(import.meta.url)), "../..");
const fixture = JSON.parse(
  readFileSync(join(pageDir, "../tests/fixtures/library-cases.json"), "utf8"),
) as { cases: LibraryCase[] };

/** The entry the page gives for a file's text, without the id the file name gives. */
function entryOfText(text: string): ExpectedEntry {
  const read = readLibraryItem(text);
  if ("damaged" in read) return { state: "damaged", reason: read.damaged };
  const { id: _id, ...entry } = entryOf("case", read.item);
  return entry;
}

describe("the shared library cases", () => {
  it("reads a fixture with cases of every damaged reason", () => {
    const reasons = new Set(
      fixture.cases.map(({ entry }) => entry.reason).filter(Boolean),
    );
    expect(fixture.cases.length).toBeGreaterThan(20);
    expect([...reasons].sort()).toEqual([
      "made by a newer version",
      "no valid format number",
      "not JSON",
      "not a library item",
      "the pattern is unreadable",
      "the stack has no readable layer",
      "unknown kind",
    ]);
  });

  it.each(fixture.cases)("$name", ({ text, entry }) => {
    expect(entryOfText(text)).toEqual(entry);
  });
});
