import { describe, expect, it } from "vitest";
import { partLabels } from "../music/parts";
import { scaleLabels } from "../music/scales";
import type { Shape } from "../music/shape";
import {
  defaultOptions,
  helpText,
  parseCommand,
  type CliOptions,
} from "./options";

const runs = (args: string[], options: Partial<CliOptions>) =>
  expect(parseCommand(args)).toEqual({
    kind: "run",
    options: { ...defaultOptions, ...options },
  });

/** The Shape row's controls at their defaults. */
const shapeDefaults: Shape = {
  density: 0.5,
  complexity: 0.5,
  register: 0,
  gate: 0.5,
  accent: 0.5,
};

/** The options that set the Shape row's controls, the others at their defaults. */
const shaped = (controls: Partial<Shape>): Partial<CliOptions> => ({
  shape: { ...shapeDefaults, ...controls },
});

describe("parseCommand", () => {
  it("runs one pattern of the app's fresh settings without arguments", () => {
    runs([], {});
    expect(defaultOptions).toEqual({
      part: "lead",
      root: 9,
      scale: "minor",
      bars: 4,
      bpm: 142,
      swing: 0,
      shape: shapeDefaults,
      seed: null,
      count: 1,
      out: ".",
    });
  });

  it.each<[string[], Partial<CliOptions>]>([
    [["--part", "acid"], { part: "acid" }],
    [["--part=stabs"], { part: "stabs" }],
    [["--key", "C#"], { root: 1 }],
    [["--key", "f#"], { root: 6 }],
    [["--scale", "phryg"], { scale: "phryg" }],
    [["--bars", "16"], { bars: 16 }],
    [["--bpm", "60"], { bpm: 60 }],
    [["--bpm", "127.5"], { bpm: 127.5 }],
    [["--swing", "50"], { swing: 0.5 }],
    [["--swing=100"], { swing: 1 }],
    [["--density", "0"], shaped({ density: 0 })],
    [["--density=100"], shaped({ density: 1 })],
    [["--complexity", "12.5"], shaped({ complexity: 0.125 })],
    [["--register", "-2"], shaped({ register: -2 })],
    [["--register=-1"], shaped({ register: -1 })],
    [["--register", "-0"], shaped({ register: 0 })],
    [["--register", "2"], shaped({ register: 2 })],
    [["--gate", "75"], shaped({ gate: 0.75 })],
    [["--accent=30"], shaped({ accent: 0.3 })],
    [
      [
        "--density",
        "80",
        "--complexity=70",
        "--register",
        "1",
        "--gate",
        "20",
        "--accent",
        "90",
        "--swing",
        "10",
      ],
      {
        swing: 0.1,
        ...shaped({
          density: 0.8,
          complexity: 0.7,
          register: 1,
          gate: 0.2,
          accent: 0.9,
        }),
      },
    ],
    [["--seed", "0"], { seed: 0 }],
    [["--seed", "4294967295"], { seed: 4294967295 }],
    [["--seed", "4294967290", "--count", "6"], { seed: 4294967290, count: 6 }],
    [["--count", "1000"], { count: 1000 }],
    [["--out", "some dir"], { out: "some dir" }],
    [["--out=a=b"], { out: "a=b" }],
  ])("reads %j", (args, options) => runs(args, options));

  it.each<[string[], string]>([
    [["acid"], 'unexpected argument "acid"'],
    [["-p", "acid"], 'unexpected argument "-p"'],
    [["--colour", "red"], "unknown option --colour"],
    [["--constructor", "x"], "unknown option --constructor"],
    [["--part"], "--part needs a value"],
    [["--seed", "--count", "3"], "--seed needs a value"],
    [["--part", "lead", "--part", "acid"], "--part is given twice"],
    [
      ["--part", "pad"],
      '--part must be one of lead, acid, arp, bass, offbass, rumble, reese, chords, stabs, drums (got "pad")',
    ],
    [
      ["--part", "Drop lead"],
      '--part must be one of lead, acid, arp, bass, offbass, rumble, reese, chords, stabs, drums (got "Drop lead")',
    ],
    [
      ["--key", "H"],
      '--key must be a note name: C, C#, D, D#, E, F, F#, G, G#, A, A#, B (got "H")',
    ],
    [
      ["--key", "Bb"],
      '--key must be a note name: C, C#, D, D#, E, F, F#, G, G#, A, A#, B (got "Bb")',
    ],
    [
      ["--scale", "dorian"],
      '--scale must be one of minor, harm, phryg, major (got "dorian")',
    ],
    [["--bars", "3"], '--bars must be one of 2, 4, 8, 16 (got "3")'],
    [["--bars", "4.0"], '--bars must be one of 2, 4, 8, 16 (got "4.0")'],
    [["--bpm", "59.9"], '--bpm must be a number from 60 to 200 (got "59.9")'],
    [["--bpm", "1e2"], '--bpm must be a number from 60 to 200 (got "1e2")'],
    [["--bpm="], '--bpm must be a number from 60 to 200 (got "")'],
    [
      ["--swing", "101"],
      '--swing must be a number from 0 to 100 (percent) (got "101")',
    ],
    [
      ["--swing", "-5"],
      '--swing must be a number from 0 to 100 (percent) (got "-5")',
    ],
    [
      ["--density", "101"],
      '--density must be a number from 0 to 100 (percent) (got "101")',
    ],
    [
      ["--density", "-1"],
      '--density must be a number from 0 to 100 (percent) (got "-1")',
    ],
    [
      ["--complexity", "1e2"],
      '--complexity must be a number from 0 to 100 (percent) (got "1e2")',
    ],
    [["--gate="], '--gate must be a number from 0 to 100 (percent) (got "")'],
    [
      ["--accent", "loud"],
      '--accent must be a number from 0 to 100 (percent) (got "loud")',
    ],
    [
      ["--register", "3"],
      '--register must be a whole number from -2 to 2 (octaves) (got "3")',
    ],
    [
      ["--register=-3"],
      '--register must be a whole number from -2 to 2 (octaves) (got "-3")',
    ],
    [
      ["--register", "1.5"],
      '--register must be a whole number from -2 to 2 (octaves) (got "1.5")',
    ],
    [
      ["--register", "+1"],
      '--register must be a whole number from -2 to 2 (octaves) (got "+1")',
    ],
    [
      ["--register", "50"],
      '--register must be a whole number from -2 to 2 (octaves) (got "50")',
    ],
    [["--register"], "--register needs a value"],
    [["--gate", "20", "--gate", "80"], "--gate is given twice"],
    [
      ["--seed", "-0"],
      '--seed must be a whole number from 0 to 4294967295 (got "-0")',
    ],
    [
      ["--seed", "4294967296"],
      '--seed must be a whole number from 0 to 4294967295 (got "4294967296")',
    ],
    [
      ["--seed", "1.5"],
      '--seed must be a whole number from 0 to 4294967295 (got "1.5")',
    ],
    [
      ["--seed", "0x10"],
      '--seed must be a whole number from 0 to 4294967295 (got "0x10")',
    ],
    [
      ["--count", "0"],
      '--count must be a whole number from 1 to 1000 (got "0")',
    ],
    [
      ["--count", "1001"],
      '--count must be a whole number from 1 to 1000 (got "1001")',
    ],
    [["--out="], '--out needs a folder (got "")'],
    [
      ["--seed", "4294967295", "--count", "2"],
      "--seed 4294967295 with --count 2 counts past 4294967295",
    ],
  ])("answers %j with: %s", (args, message) => {
    expect(parseCommand(args)).toEqual({ kind: "error", message });
  });

  it.each([["--help"], ["-h"], ["--part", "pad", "--help"]])(
    "asks for help on %j, whatever else is given",
    (...args) => {
      expect(parseCommand(args)).toEqual({ kind: "help" });
    },
  );
});

describe("helpText", () => {
  it("lists every part and scale under its menu label, and the note names", () => {
    const text = helpText();
    for (const [id, label] of [
      ...Object.entries(partLabels),
      ...Object.entries(scaleLabels),
    ])
      expect(text).toMatch(
        new RegExp(`^ +${id} +${label.replace(/[()/]/g, "\\$&")}$`, "m"),
      );
    expect(text).toContain("C C# D D# E F F# G G# A A# B");
    for (const option of [
      "part",
      "key",
      "scale",
      "bars",
      "bpm",
      "swing",
      "density",
      "complexity",
      "register",
      "gate",
      "accent",
      "seed",
      "count",
      "out",
      "help",
    ])
      expect(text).toContain(`--${option}`);
  });
});
