import { noteNames } from "../music/notes";
import {
  barChoices,
  isPartId,
  partIds,
  partLabels,
  type PartId,
} from "../music/parts";
import {
  isScaleId,
  scaleIds,
  scaleLabels,
  type ScaleId,
} from "../music/scales";
import { isSeed, maxSeed } from "../music/seed";
import {
  defaultShape,
  maxRegister,
  minRegister,
  type Shape,
  type ShapeControl,
} from "../music/shape";
import { defaultSettings } from "../state/document";
import { maxBpm, minBpm } from "../ui/workflow";

// The command line of lumeno-generate, read without touching the file system, so that
// every answer to a bad argument can be tested as a value.

/** The command's name as its messages call it. */
export const commandName = "lumeno-generate";

/** The most patterns one run makes. */
export const maxCount = 1000;

/** What one run makes: `count` patterns of a part in a key, seeded from `seed` or at random. */
export interface CliOptions {
  part: PartId;
  root: number;
  scale: ScaleId;
  bars: number;
  bpm: number;
  /** 0 to 1, given on the command line in percent. */
  swing: number;
  /** The Shape controls; the amounts given on the command line in percent. */
  shape: Shape;
  /** The first pattern's seed, the next ones counting up from it; null for new random seeds. */
  seed: number | null;
  count: number;
  out: string;
}

/** The command line read: options to run with, a request for help, or what is wrong with it. */
export type ParsedCommand =
  | { kind: "run"; options: CliOptions }
  | { kind: "help" }
  | { kind: "error"; message: string };

/** The options a run without arguments uses: the app's fresh settings, one pattern, the current folder. */
export const defaultOptions: Readonly<CliOptions> = {
  part: defaultSettings.part,
  root: defaultSettings.root,
  scale: defaultSettings.scale,
  bars: defaultSettings.bars,
  bpm: defaultSettings.bpm,
  swing: 0,
  shape: defaultShape,
  seed: null,
  count: 1,
  out: ".",
};

/** Reads an option's value given the options read so far: the options it sets, or the message for a bad value. */
type Reader = (
  text: string,
  options: Readonly<CliOptions>,
) => Partial<CliOptions> | string;

/** A number that is finite and within a range, or null: decimal text only, no hex or exponent games. */
function numberIn(text: string, min: number, max: number): number | null {
  if (!/^\d+(\.\d+)?$/.test(text)) return null;
  const value = Number(text);
  return value >= min && value <= max ? value : null;
}

/** A whole number within a range, or null; a minus sign only where the range goes below 0. */
function wholeIn(text: string, min: number, max: number): number | null {
  if (!(min < 0 ? /^-?\d+$/ : /^\d+$/).test(text)) return null;
  // Adding 0 reads "-0" as 0.
  const value = Number(text) + 0;
  return value >= min && value <= max ? value : null;
}

const list = (values: readonly (string | number)[]) => values.join(", ");

/** A reader of a percentage 0 to 100, which `set` turns, as a fraction 0..1, into the options it sets. */
function percentReader(
  name: string,
  set: (fraction: number, options: Readonly<CliOptions>) => Partial<CliOptions>,
): Reader {
  return (text, options) => {
    const percent = numberIn(text, 0, 100);
    return percent !== null
      ? set(percent / 100, options)
      : `--${name} must be a number from 0 to 100 (percent)`;
  };
}

/** A reader of one of the Shape row's amounts, in percent. */
const amountReader = (control: Exclude<ShapeControl, "register">) =>
  percentReader(control, (amount, { shape }) => ({
    shape: { ...shape, [control]: amount },
  }));

// Each reader gives the options its value sets, or the message for a bad value.
const readers: Readonly<Record<string, Reader>> = {
  part: (text) =>
    isPartId(text) ? { part: text } : `--part must be one of ${list(partIds)}`,
  key: (text) => {
    const root = noteNames.findIndex(
      (name) => name.toLowerCase() === text.toLowerCase(),
    );
    return root >= 0
      ? { root }
      : `--key must be a note name: ${list(noteNames)}`;
  },
  scale: (text) =>
    isScaleId(text)
      ? { scale: text }
      : `--scale must be one of ${list(scaleIds)}`,
  bars: (text) => {
    const bars = wholeIn(text, 0, 16);
    return bars !== null && (barChoices as readonly number[]).includes(bars)
      ? { bars }
      : `--bars must be one of ${list(barChoices)}`;
  },
  bpm: (text) => {
    const bpm = numberIn(text, minBpm, maxBpm);
    return bpm !== null
      ? { bpm }
      : `--bpm must be a number from ${minBpm} to ${maxBpm}`;
  },
  swing: percentReader("swing", (swing) => ({ swing })),
  density: amountReader("density"),
  complexity: amountReader("complexity"),
  register: (text, { shape }) => {
    const register = wholeIn(text, minRegister, maxRegister);
    return register !== null
      ? { shape: { ...shape, register } }
      : `--register must be a whole number from ${minRegister} to ${maxRegister} (octaves)`;
  },
  gate: amountReader("gate"),
  accent: amountReader("accent"),
  seed: (text) => {
    const seed = wholeIn(text, 0, maxSeed);
    return seed !== null && isSeed(seed)
      ? { seed }
      : `--seed must be a whole number from 0 to ${maxSeed}`;
  },
  count: (text) => {
    const count = wholeIn(text, 1, maxCount);
    return count !== null
      ? { count }
      : `--count must be a whole number from 1 to ${maxCount}`;
  },
  out: (text) => (text !== "" ? { out: text } : "--out needs a folder"),
};

/**
 * The command line read: every option as "--name value" or "--name=value", each at most
 * once; "--help" anywhere asks for help. parseCommand(["--part", "acid", "--count=3"])
 * runs 3 acid lines in A minor.
 */
export function parseCommand(args: readonly string[]): ParsedCommand {
  if (args.includes("--help") || args.includes("-h")) return { kind: "help" };
  const options: CliOptions = { ...defaultOptions };
  const seen = new Set<string>();
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    const match = /^--([a-z]+)(?:=(.*))?$/s.exec(arg);
    if (match === null)
      return { kind: "error", message: `unexpected argument "${arg}"` };
    const [, name, inline] = match;
    if (!Object.hasOwn(readers, name))
      return { kind: "error", message: `unknown option --${name}` };
    if (seen.has(name))
      return { kind: "error", message: `--${name} is given twice` };
    seen.add(name);
    let value = inline;
    if (value === undefined) {
      // A value may not look like the next option: "--seed --count 3" lacks a seed.
      if (i + 1 >= args.length || args[i + 1].startsWith("--"))
        return { kind: "error", message: `--${name} needs a value` };
      value = args[++i];
    }
    const result = readers[name](value, options);
    if (typeof result === "string")
      return { kind: "error", message: `${result} (got "${value}")` };
    Object.assign(options, result);
  }
  const { seed, count } = options;
  if (seed !== null && seed + count - 1 > maxSeed)
    return {
      kind: "error",
      message: `--seed ${seed} with --count ${count} counts past ${maxSeed}`,
    };
  return { kind: "run", options };
}

const percent = (fraction: number) => Math.round(fraction * 100);

/** The help text: every option with its choices as the app's menus label them. */
export function helpText(): string {
  const parts = partIds.map(
    (id) => `                   ${id.padEnd(9)} ${partLabels[id]}`,
  );
  const scales = scaleIds.map(
    (id) => `                   ${id.padEnd(9)} ${scaleLabels[id]}`,
  );
  return [
    `Usage: ${commandName} [options]`,
    "",
    "Makes Lumeno MIDI patterns with the built-in generators and writes each as a",
    "Standard MIDI File named as the app names it. A seed always gives the same",
    "pattern, the same as the app's Generate with that seed, key forcing on; the",
    "Shape options are the app's Shape row, and at their defaults change nothing.",
    "",
    "Options:",
    `  --part PART    the part (default ${defaultOptions.part}):`,
    ...parts,
    `  --key NOTE     the key's root, one of ${noteNames.join(" ")} (default ${noteNames[defaultOptions.root]})`,
    `  --scale SCALE  the scale (default ${defaultOptions.scale}):`,
    ...scales,
    `  --bars N       the length in bars: ${list(barChoices)} (default ${defaultOptions.bars})`,
    `  --bpm BPM      the tempo, ${minBpm} to ${maxBpm} (default ${defaultOptions.bpm})`,
    "  --swing PCT    swing in percent, 0 to 100 (default 0)",
    `  --density PCT  notes per bar in percent, 0 to 100 (default ${percent(defaultShape.density)})`,
    "  --complexity PCT",
    `                 syncopation and variety in percent, 0 to 100 (default ${percent(defaultShape.complexity)})`,
    `  --register N   octaves up or down, a whole number from ${minRegister} to ${maxRegister} (default ${defaultShape.register})`,
    `  --gate PCT     note length in percent, 0 staccato to 100 legato (default ${percent(defaultShape.gate)})`,
    `  --accent PCT   accent strength in percent, 0 even to 100 strong (default ${percent(defaultShape.accent)})`,
    `  --seed N       the seed, a whole number from 0 to ${maxSeed} (default: a new random seed)`,
    `  --count N      how many patterns, 1 to ${maxCount}; with --seed, seeds N, N+1, … (default 1)`,
    "  --out DIR      the folder to write into, made if missing (default: the current folder)",
    "  --help, -h     this text",
    "",
    "Prints one line per file: its name, seed, note count and pitch range.",
    `Exit status: 0 done, 1 a file could not be written, 2 bad arguments.`,
    "",
  ].join("\n");
}
