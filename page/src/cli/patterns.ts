import { writeMidiFile } from "../midi/writeMidiFile";
import type { Random } from "../music/random";
import { newSeed } from "../music/seed";
import { swingNotes } from "../music/swing";
import { defaultSettings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import {
  builtinPattern,
  finishPattern,
  midiFileName,
  pitchRange,
  planGeneration,
} from "../ui/workflow";
import type { CliOptions } from "./options";

/** One file a run writes, and what its line reports. */
export interface MadeFile {
  fileName: string;
  bytes: Uint8Array<ArrayBuffer>;
  seed: number;
  noteCount: number;
  range: string;
}

/** The pattern Generate makes from these settings and seed, with nothing kept. */
export function cliPattern(options: CliOptions, seed: number): PatternRecord {
  const settings = {
    ...defaultSettings,
    part: options.part,
    root: options.root,
    scale: options.scale,
    bars: options.bars,
    shape: options.shape,
    lock: "none" as const,
  };
  const plan = planGeneration(settings, null, false, options.bpm);
  if (!plan.ok) throw new Error(plan.error);
  return finishPattern(plan, builtinPattern(plan, null, seed));
}

/**
 * A name not yet taken by this run: the name itself, else numbered as the plug-in numbers
 * a file whose name is taken, "x.mid", "x2.mid", "x3.mid" (with "_" before the number
 * after a name ending in a digit).
 */
export function freeFileName(name: string, taken: ReadonlySet<string>): string {
  if (!taken.has(name)) return name;
  const base = name.replace(/\.mid$/, "");
  const joint = /\d$/.test(base) ? "_" : "";
  for (let n = 2; ; n++) {
    const candidate = `${base}${joint}${n}.mid`;
    if (!taken.has(candidate)) return candidate;
  }
}

/**
 * The files a run writes, in order: one per seed (the given seed counting up, or a new
 * seed from `random` each), each the format-0 file the app saves for that pattern with
 * the swing applied.
 */
export function makeFiles(
  options: CliOptions,
  random: Random = Math.random,
): MadeFile[] {
  const taken = new Set<string>();
  return Array.from({ length: options.count }, (_, i) => {
    const seed = options.seed === null ? newSeed(random) : options.seed + i;
    const pattern = cliPattern(options, seed);
    const fileName = freeFileName(midiFileName(pattern, options.bpm), taken);
    taken.add(fileName);
    const bytes = writeMidiFile(swingNotes(pattern.notes, options.swing), {
      bpm: options.bpm,
      bars: pattern.bars,
      name: pattern.name,
    });
    return {
      fileName,
      bytes,
      seed,
      noteCount: pattern.notes.length,
      range: pitchRange(pattern.notes),
    };
  });
}

/** The line printed for a written file: name, seed, note count and pitch range, tab-separated. */
export function fileLine(file: MadeFile): string {
  return `${file.fileName}\tseed ${file.seed}\t${file.noteCount} notes\t${file.range}`;
}
