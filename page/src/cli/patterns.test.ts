import { describe, expect, it } from "vitest";
import type { Note } from "../music/notes";
import { isDrumPart, partIds } from "../music/parts";
import { stackOf, swingStack } from "../state/stack";
import { pageGenerate } from "../test/pageGenerate";
import { constant } from "../test/random";
import { stackExport } from "../ui/stackWorkflow";
import { defaultOptions, parseCommand, type CliOptions } from "./options";
import { cliPattern, fileLine, freeFileName, makeFiles } from "./patterns";

const options = (over: Partial<CliOptions>): CliOptions => ({
  ...defaultOptions,
  ...over,
});

/** The options a command line runs with. */
function parsed(args: string[]): CliOptions {
  const command = parseCommand(args);
  if (command.kind !== "run") throw new Error(`${args.join(" ")} does not run`);
  return command.options;
}

/** Expects the files of a run with these options to be those the app saves for the same seeds. */
function expectAppFiles(given: CliOptions): void {
  const files = makeFiles(given);
  expect(files.map((file) => file.seed)).toEqual(
    Array.from({ length: given.count }, (_, i) => (given.seed ?? 0) + i),
  );
  for (const file of files) {
    const pattern = pageGenerate(given, file.seed);
    const app = stackExport(
      swingStack(stackOf(pattern), given.swing),
      "stack",
      given.bpm,
    );
    expect(file.bytes).toEqual(app?.bytes);
    expect(file.fileName).toBe(app?.fileName);
    expect(file.noteCount).toBe(pattern.notes.length);
  }
}

/** The notes by start, then pitch, to compare the same notes whatever their order. */
const byStart = (notes: readonly Note[]) =>
  [...notes].sort((a, b) => a.s - b.s || a.p - b.p);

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
  )("writes the %s files the app saves for the same seeds", (_, over) =>
    expectAppFiles(options({ ...over, count: 3, bars: 2, bpm: 128 })),
  );

  it.each(
    partIds.map(
      (part, i) =>
        [
          part,
          {
            density: (i % 5) / 4,
            complexity: 1 - (i % 3) / 2,
            register: (i % 5) - 2,
            gate: (i % 4) / 3,
            accent: 0.2,
          },
        ] as const,
    ),
  )(
    "writes the %s files the app saves with the Shape row at %j",
    (part, shape) =>
      expectAppFiles(
        options({ part, shape, seed: 7, count: 2, bars: 4, bpm: 128 }),
      ),
  );

  it.each(partIds)(
    "writes the same %s files with the Shape options at their defaults as without them",
    (part) => {
      const args = ["--part", part, "--seed", "42", "--count", "3"];
      const shapeDefaults = [
        "--density=50",
        "--complexity",
        "50",
        "--register",
        "0",
        "--gate",
        "50",
        "--accent",
        "50",
      ];
      expect(makeFiles(parsed([...args, ...shapeDefaults]))).toEqual(
        makeFiles(parsed(args)),
      );
    },
  );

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

describe("the Shape options", () => {
  const seeds = [0, 42, 4294967295];

  it.each(partIds)("give more %s notes at density 100 than at 0", (part) => {
    for (const seed of seeds) {
      const notes = (density: string) =>
        cliPattern(parsed(["--part", part, "--density", density]), seed).notes
          .length;
      expect(notes("100")).toBeGreaterThan(notes("0"));
    }
  });

  it.each(
    partIds
      .filter((part) => !isDrumPart(part))
      .flatMap((part) =>
        [-2, -1, 1, 2].map((octaves) => [part, octaves] as const),
      ),
  )("move every %s pitch by %i octaves", (part, octaves) => {
    for (const seed of seeds) {
      const made = (register: number) =>
        cliPattern(parsed(["--part", part, `--register=${register}`]), seed)
          .notes;
      // A pitch moved off the keyboard comes back by octaves into 0..127.
      const moved = (p: number) => {
        let q = p + 12 * octaves;
        while (q > 127) q -= 12;
        while (q < 0) q += 12;
        return q;
      };
      expect(byStart(made(octaves))).toEqual(
        byStart(made(0).map((note) => ({ ...note, p: moved(note.p) }))),
      );
    }
  });

  it.each([-2, 2])(
    "leave the drum lanes where they are at register %i",
    (register) => {
      for (const seed of seeds) {
        const drums = (at: number) =>
          cliPattern(parsed(["--part", "drums", `--register=${at}`]), seed)
            .notes;
        expect(drums(register)).toEqual(drums(0));
      }
    },
  );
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
