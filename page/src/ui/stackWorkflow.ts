import type { StackPart } from "../ai/prompt";
import { fitProgression } from "../music/chords";
import { isDrumPart, type PartId } from "../music/parts";
import {
  drawProgression,
  progressionsFor,
  type Progression,
} from "../music/progressions";
import { pick, type Random } from "../music/random";
import type { ScaleId } from "../music/scales";
import { deriveSeed, mulberry32 } from "../music/seed";
import { readShape } from "../music/shape";
import { writeMidiFile, writeMultiTrackMidiFile } from "../midi/writeMidiFile";
import type { ExportScope, Settings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import {
  keyPattern,
  loopNotes,
  selectedPattern,
  soundingIndices,
  stackBars,
  stackName,
  type LayerRecord,
  type StackRecord,
} from "../state/stack";
import type { PreviewLayer } from "./preview/PreviewPlayer";
import type { RollLayer } from "./roll/draw";
import { layerColors } from "./roll/layout";
import {
  builtinPattern,
  finishPattern,
  midiFileName,
  type GenerationPlan,
} from "./workflow";

// The main screen's decisions about the stack, free of React like workflow.ts.

/** The parts that draw a progression of their own when made alone. */
export const progressionParts: readonly PartId[] = [
  "arp",
  "offbass",
  "reese",
  "chords",
  "stabs",
];

/** The status after "+ Add part". */
export const addedStatus = "Part added. Drag the piano roll into your DAW.";

/** The status after "New progression". */
export const newProgressionStatus =
  "New progression. Drag the piano roll into your DAW.";

/** The status after "New progression" when the stack holds layers the AI made. */
export const newProgressionAiKeptStatus =
  "New progression. The AI's layers were kept as they were; make them again to fit the new chords.";

/** The status when an AI answer comes for a layer that was removed (or undone) meanwhile. */
export const aiTargetGoneStatus =
  "The AI's pattern was not used: the layer it was made for is gone.";

/** The status after "Apply to all layers". */
export const appliedStatus = "Every layer made anew in the new key and length.";

/** The layers a part made for layer `replacing` plays with: every other one; for a new layer (null), all. */
export function fellowLayers(
  stack: StackRecord,
  replacing: number | null,
): LayerRecord[] {
  return stack.layers.filter((_, i) => i !== replacing);
}

/** The stack's key and length: the key of its melodic layers (keyPattern), the selected layer's length; the settings' where the stack has none. */
export function stackKey(
  stack: StackRecord,
  settings: Pick<Settings, "root" | "scale" | "bars">,
): { root: number; scale: ScaleId; bars: number } {
  const { root, scale } = keyPattern(stack) ?? settings;
  const { bars } = selectedPattern(stack) ?? settings;
  return { root, scale, bars };
}

/**
 * The plan with the progression the new part follows. With other layers to play with it
 * follows the stack's. A lone part of the built-in engine that draws chords gets them
 * drawn here from the same random source, so its notes are exactly those it makes on its
 * own and the stack learns its chords. Anything else, and every variation, follows none.
 */
export function planInStack(
  plan: GenerationPlan,
  stack: StackRecord,
  fellows: number,
  builtin: boolean,
  random: Random = Math.random,
): GenerationPlan {
  if (plan.variation) return plan;
  let progression: Progression | undefined;
  if (fellows > 0) progression = stack.progression;
  else if (builtin && progressionParts.includes(plan.request.part))
    progression = drawProgression(plan.request, random);
  if (progression === undefined) return plan;
  return { ...plan, request: { ...plan.request, progression } };
}

/**
 * The stack's progression once a made pattern is in: the one its request followed, the
 * stack's own after a variation, or, for a part made on its own without chords, the
 * progression its notes fit best, so that parts added later fit it.
 */
export function progressionAfter(
  stack: StackRecord,
  plan: GenerationPlan,
  pattern: PatternRecord,
): Progression {
  if (plan.variation) return stack.progression;
  return plan.request.progression ?? fitProgression(pattern);
}

/** What "+ Add part" asks for: the part in the stack's key and length, with nothing kept. */
export function addPartPlan(
  settings: Settings,
  stack: StackRecord,
  part: PartId,
  bpm: number,
): GenerationPlan {
  return {
    variation: false,
    keepSource: null,
    lock: "none",
    request: {
      part,
      ...stackKey(stack, settings),
      bpm,
      idea: settings.idea.trim(),
      snap: settings.snap,
      drumKick: settings.drumKick,
      shape: settings.shape,
    },
  };
}

/** A progression drawn from the key's table, another than `current` wherever the table has another. */
export function newProgression(
  key: { scale: ScaleId },
  current: Progression,
  random: Random = Math.random,
): Progression {
  const table = progressionsFor(key);
  const others = table.filter(
    (progression) => progression.join() !== current.join(),
  );
  return pick(random, others.length > 0 ? others : table);
}

/**
 * The layers "New progression" remakes: every melodic layer the built-in generators made,
 * a lone one included. Drums follow no chords and the AI's layers cannot be remade by the
 * built-in generators without replacing them, so both stay exactly as they are.
 */
export function layersUsingProgression(stack: StackRecord): number[] {
  return stack.layers.flatMap(({ pattern }, i) =>
    isDrumPart(pattern.part) || pattern.ai === true ? [] : [i],
  );
}

/** The status after "New progression" of `stack`: it says when layers the AI made were kept. */
export function newProgressionStatusFor(stack: StackRecord): string {
  const aiMelodic = stack.layers.some(
    ({ pattern }) => pattern.ai === true && !isDrumPart(pattern.part),
  );
  return aiMelodic ? newProgressionAiKeptStatus : newProgressionStatus;
}

/**
 * The stack over `progression` with the given layers made anew by the built-in generators,
 * each with its own part, in `key` when given (else its own), channels and switches kept.
 * Layer i is drawn from the seed deriveSeed(seed, i + 1), which it carries: with the
 * progression, that seed alone replays it.
 */
export function regenerateLayers(
  stack: StackRecord,
  indices: readonly number[],
  progression: Progression,
  key: { root: number; scale: ScaleId; bars: number } | null,
  options: Pick<Settings, "snap"> &
    Partial<Pick<Settings, "drumKick">> & { bpm: number },
  seed: number,
): StackRecord {
  const layers = stack.layers.map((layer, i) => {
    if (!indices.includes(i)) return layer;
    const { part, root, scale, bars } = layer.pattern;
    const plan: GenerationPlan = {
      variation: false,
      keepSource: null,
      lock: "none",
      request: {
        part,
        ...(key ?? { root, scale, bars }),
        bpm: options.bpm,
        idea: "",
        snap: options.snap,
        drumKick: options.drumKick,
        progression,
        // Each layer is remade with the shape it was made with.
        shape: readShape(layer.pattern.shape),
      },
    };
    const made = builtinPattern(plan, null, deriveSeed(seed, i + 1));
    const pattern = finishPattern(plan, made);
    return { ...layer, pattern };
  });
  return { ...stack, progression, layers };
}

/**
 * What "New progression" makes of the stack with a seed: a progression other than the
 * current one drawn from mulberry32(seed), and every layer that follows it remade over
 * it as regenerateLayers does with that seed.
 */
export function redrawnStack(
  stack: StackRecord,
  key: { scale: ScaleId },
  options: Pick<Settings, "snap"> &
    Partial<Pick<Settings, "drumKick">> & { bpm: number },
  seed: number,
): StackRecord {
  const progression = newProgression(key, stack.progression, mulberry32(seed));
  const indices = layersUsingProgression(stack);
  return regenerateLayers(stack, indices, progression, null, options, seed);
}

/** Whether a layer's pattern differs from the key and length in `key`; a drum pattern has a length only. */
function differsFrom(
  pattern: PatternRecord,
  key: Pick<Settings, "root" | "scale" | "bars">,
): boolean {
  if (pattern.bars !== key.bars) return true;
  if (isDrumPart(pattern.part)) return false;
  return pattern.root !== key.root || pattern.scale !== key.scale;
}

/** Whether "Apply to all layers" is on offer: a stack of two or more with a layer in another length than the menus, or a melodic one in another key or scale. */
export function keyDiffers(
  stack: StackRecord,
  settings: Pick<Settings, "root" | "scale" | "bars">,
): boolean {
  return (
    stack.layers.length > 1 &&
    stack.layers.some(({ pattern }) => differsFrom(pattern, settings))
  );
}

/**
 * The progression in `to`'s scale for one in `from`'s: itself while both scales share a
 * table; else the entry at its index in the new table, or, past that table's end, the
 * entry sharing most degrees in place with it (the earlier one on a tie). A minor
 * [0, 5, 2, 6] moved to major gives [0, 4, 5, 3], never the minor table's diminished chord.
 */
export function progressionInScale(
  progression: Progression,
  from: { scale: ScaleId },
  to: { scale: ScaleId },
): Progression {
  const source = progressionsFor(from);
  const target = progressionsFor(to);
  if (source === target) return progression;
  const index = source.findIndex((p) => p.join() === progression.join());
  if (index >= 0 && index < target.length) return target[index];
  const shared = (p: Progression) =>
    p.filter((degree, i) => degree === progression[i]).length;
  return target.reduce((best, p) => (shared(p) > shared(best) ? p : best));
}

/**
 * What "Apply to all layers" makes of the stack: every melodic layer made anew in `key`
 * over the stack's progression, moved into the new scale's table (progressionInScale);
 * a drum layer only when its length changes, since drums have no key and the groove the
 * producer kept should survive a key change.
 */
export function appliedStack(
  stack: StackRecord,
  key: { root: number; scale: ScaleId; bars: number },
  options: Pick<Settings, "snap"> &
    Partial<Pick<Settings, "drumKick">> & { bpm: number },
  seed: number,
): StackRecord {
  const from = keyPattern(stack) ?? key;
  const progression = progressionInScale(stack.progression, from, key);
  const indices = stack.layers.flatMap(({ pattern }, i) =>
    !isDrumPart(pattern.part) || pattern.bars !== key.bars ? [i] : [],
  );
  return regenerateLayers(stack, indices, progression, key, options, seed);
}

/** The layers as the AI prompt shows them to a new part. */
export function stackParts(layers: readonly LayerRecord[]): StackPart[] {
  return layers.map(({ pattern }) => ({
    part: pattern.part,
    name: pattern.name,
    notes: pattern.notes,
  }));
}

/** The sounding layers other than the selected one, in layer order. */
function otherSounding(stack: StackRecord): LayerRecord[] {
  return soundingIndices(stack)
    .filter((i) => i !== stack.selected)
    .map((i) => stack.layers[i]);
}

/**
 * The other sounding melodic layers as the roll draws them under the selected one: in
 * their colours, fitted to its length. A drum layer's notes are lanes, not pitches, so
 * drawn on the pitch rows they would stretch the roll down to its kick and hats.
 */
export function underLayers(stack: StackRecord): RollLayer[] {
  const bars = selectedPattern(stack)?.bars ?? 0;
  return soundingIndices(stack)
    .filter(
      (i) => i !== stack.selected && !isDrumPart(stack.layers[i].pattern.part),
    )
    .map((i) => {
      const { notes, bars: own } = stack.layers[i].pattern;
      return {
        notes: loopNotes(notes, own, bars),
        rgb: layerColors[i % layerColors.length],
      };
    });
}

/** The other sounding layers as the preview plays them along, each with its part's sound. */
export function previewLayers(stack: StackRecord): PreviewLayer[] {
  return otherSounding(stack).map(({ pattern }) => ({
    notes: pattern.notes,
    bars: pattern.bars,
    part: pattern.part,
  }));
}

/** A file to save or drag: its bytes and its name. */
export interface MidiExport {
  bytes: Uint8Array<ArrayBuffer>;
  fileName: string;
}

function patternExport(pattern: PatternRecord, bpm: number): MidiExport {
  return {
    bytes: writeMidiFile(pattern.notes, {
      bpm,
      bars: pattern.bars,
      name: pattern.name,
    }),
    fileName: midiFileName(pattern, bpm),
  };
}

/**
 * The file Save and the drag hand over. "part" gives the selected pattern's format-0
 * file. "stack" gives the same file for a single sounding layer; for several, a format-1
 * file with a track per sounding layer, each looped to the longest layer's length as the
 * processor plays it, named like a pattern with "stack" for the part. Null when there is
 * nothing to hand over.
 */
export function stackExport(
  stack: StackRecord,
  scope: ExportScope,
  bpm: number,
): MidiExport | null {
  if (scope === "part") {
    const pattern = selectedPattern(stack);
    return pattern === null ? null : patternExport(pattern, bpm);
  }
  const sounding = soundingIndices(stack).map((i) => stack.layers[i]);
  if (sounding.length === 0) return null;
  if (sounding.length === 1) return patternExport(sounding[0].pattern, bpm);
  const bars = stackBars(sounding);
  const name = stackName(stack);
  const tracks = sounding.map(({ pattern, channel }) => ({
    name: pattern.name,
    notes: loopNotes(pattern.notes, pattern.bars, bars),
    channel,
  }));
  return {
    bytes: writeMultiTrackMidiFile(tracks, { bpm, bars, name }),
    fileName: midiFileName({ name, root: stack.layers[0].pattern.root }, bpm),
  };
}

/** What a key press asks of the stack: 1 to 6 select a layer, M and S switch the selected one; never inside fields or with modifiers. */
export function stackKeyAction(event: {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}): { select: number } | "mute" | "solo" | null {
  const target = event.target;
  if (
    typeof Element !== "undefined" &&
    target instanceof Element &&
    target.closest("input, textarea, select") !== null
  )
    return null;
  if (event.metaKey || event.ctrlKey || event.altKey) return null;
  if (/^[1-6]$/.test(event.key)) return { select: Number(event.key) - 1 };
  const key = event.key.toLowerCase();
  if (key === "m") return "mute";
  if (key === "s") return "solo";
  return null;
}
