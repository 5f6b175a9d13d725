import { describe, expect, it } from "vitest";
import { partIds } from "../music/parts";
import { stackOf, swingStack } from "../state/stack";
import { pageGenerate } from "../test/pageGenerate";
import { constant } from "../test/random";
import { stackExport } from "../ui/stackWorkflow";
import { defaultOptions, type CliOptions } from "./options";
import { cliPattern, fileLine, freeFileName, makeFiles } from "./patterns";

const options = (over: Partial<CliOptions>): CliOptions => ({
  ...defaultOptions,
  ...over,
});

describe("cliPattern", () => {
  it.each(partIds)("makes the %s Generate makes from each seed", (part) => {
    for (const [root, scale, bars] of [
      [9, "minor", 4],
      [0, "major", 2],
      [6, "phryg", 8],
      [11, "harm", 16],
    ] as const) {
      const given = options({ part, root, scale, bars });
      for (const seed of [0, 1, 42, 4294967295])
        expect(cliPattern(given, seed)).toEqual(pageGenerate(given, seed));
    }
  });
});

describe("makeFiles", () => {
  it.each(
    partIds.map(
      (part, i) => [part, { part, seed: 1000 * i, swing: i / 8 }] as const,
    ),
  )("writes the %s files the app saves for the same seeds", (_, over) => {
    const given = options({ ...over, count: 3, bars: 2, bpm: 128 });
    const files = makeFiles(given);
    expect(files.map((file) => file.seed)).toEqual([
      given.seed,
      (given.seed ?? 0) + 1,
      (given.seed ?? 0) + 2,
    ]);
    for (const file of files) {
      const pattern = pageGenerate(given, file.seed);
      const app = stackExport(
        swingStack(stackOf(pattern), given.swing),
        "stack",
        128,
      );
      expect(file.bytes).toEqual(app?.bytes);
      expect(file.fileName).toBe(app?.fileName);
      expect(file.noteCount).toBe(pattern.notes.length);
    }
  });

  it("makes the golden table's lead of seed 0", () => {
    const pattern = cliPattern(options({ bars: 2 }), 0);
    expect(pattern.name).toBe("A lead #188");
    expect(pattern.seed).toBe(0);
  });

  it("draws a new seed per file without a given seed", () => {
    const files = makeFiles(options({ count: 2 }), constant(0.5));
    expect(files.map((file) => file.seed)).toEqual([2147483648, 2147483648]);
    // Equal seeds give equal names, so the second file is numbered.
    expect(files[1].fileName).toBe(
      files[0].fileName.replace(/\.mid$/, "2.mid"),
    );
  });

  it("reports a file as name, seed, notes and range", () => {
    const [file] = makeFiles(options({ seed: 0, bars: 2 }));
    expect(fileLine(file)).toBe(
      "Lumeno_A_lead_#188_A_142bpm.mid\tseed 0\t12 notes\tA4–F5",
    );
  });
});

describe("freeFileName", () => {
  it.each<[string, string[], string]>([
    ["a.mid", [], "a.mid"],
    ["a.mid", ["a.mid"], "a2.mid"],
    ["a.mid", ["a.mid", "a2.mid"], "a3.mid"],
    ["a1.mid", ["a1.mid"], "a1_2.mid"],
  ])("names %s beside %j as %s", (name, taken, free) => {
    expect(freeFileName(name, new Set(taken))).toBe(free);
  });
});
