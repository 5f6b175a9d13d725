import { fitProgression } from "../music/chords";
import type { Note } from "../music/notes";
import { isDrumPart } from "../music/parts";
import { minorProgressions, type Progression } from "../music/progressions";
import { swingNotes } from "../music/swing";
import type { PatternRecord } from "./pattern";

// The stack: parts made to play together over one progression, each on its own MIDI
// channel. Every function returns a new stack and leaves the one it was given alone,
// so an undo history can hold stacks as they were.

/** The most layers a stack holds. */
export const maxLayers = 6;

/** MIDI channels a layer can play on. */
export const channelCount = 16;

/** One part of a stack: its pattern, its MIDI channel (1..16) and its mute and solo switches. */
export interface LayerRecord {
  pattern: PatternRecord;
  channel: number;
  muted: boolean;
  solo: boolean;
}

/** Parts that share key, length and a progression of four chords; `selected` is the layer being edited. */
export interface StackRecord {
  progression: Progression;
  layers: readonly LayerRecord[];
  selected: number;
}

/** A stack without layers, the page before its first pattern. */
export const emptyStack: StackRecord = {
  progression: minorProgressions[0],
  layers: [],
  selected: 0,
};

/** The stack that stands for a single pattern: one layer on channel 1 over the progression the notes fit best. */
export function stackOf(pattern: PatternRecord | null): StackRecord {
  if (pattern === null) return emptyStack;
  return {
    progression: fitProgression(pattern),
    layers: [{ pattern, channel: 1, muted: false, solo: false }],
    selected: 0,
  };
}

/** The layer being edited, or null in an empty stack. */
export function selectedLayer(stack: StackRecord): LayerRecord | null {
  return stack.layers[stack.selected] ?? null;
}

/** The pattern being edited, the one the document's `pattern` mirrors; null in an empty stack. */
export function selectedPattern(stack: StackRecord): PatternRecord | null {
  return selectedLayer(stack)?.pattern ?? null;
}

/**
 * The pattern whose key is the stack's: the selected layer's when it is melodic, else the
 * first melodic layer's. Drums have no key (their key menus are off), so a stack of drums
 * alone gives null and the menus decide.
 */
export function keyPattern(stack: StackRecord): PatternRecord | null {
  const selected = selectedPattern(stack);
  if (selected !== null && !isDrumPart(selected.part)) return selected;
  return (
    stack.layers.find(({ pattern }) => !isDrumPart(pattern.part))?.pattern ??
    null
  );
}

/** Whether a layer sounds: not muted, and soloed whenever any layer is. */
export function isSounding(stack: StackRecord, index: number): boolean {
  const layer = stack.layers[index];
  if (layer === undefined) return false;
  const anySolo = stack.layers.some((other) => other.solo);
  return anySolo ? layer.solo : !layer.muted;
}

/** The indices of the sounding layers, in layer order. */
export function soundingIndices(stack: StackRecord): number[] {
  return stack.layers.flatMap((_, i) => (isSounding(stack, i) ? [i] : []));
}

/** The lowest channel no layer uses yet, or 1 when all are taken. */
export function freeChannel(stack: StackRecord): number {
  for (let channel = 1; channel <= channelCount; channel++)
    if (!stack.layers.some((layer) => layer.channel === channel))
      return channel;
  return 1;
}

function withLayer(
  stack: StackRecord,
  index: number,
  change: (layer: LayerRecord) => LayerRecord,
): StackRecord {
  if (stack.layers[index] === undefined) return stack;
  return {
    ...stack,
    layers: stack.layers.map((layer, i) =>
      i === index ? change(layer) : layer,
    ),
  };
}

/**
 * The stack with a layer's pattern replaced and that layer selected, its channel and
 * switches kept; an empty stack gets its first layer, on channel 1.
 */
export function replaceLayer(
  stack: StackRecord,
  index: number,
  pattern: PatternRecord,
): StackRecord {
  if (stack.layers.length === 0)
    return {
      ...stack,
      layers: [{ pattern, channel: 1, muted: false, solo: false }],
      selected: 0,
    };
  if (stack.layers[index] === undefined) return stack;
  return {
    ...withLayer(stack, index, (layer) => ({ ...layer, pattern })),
    selected: index,
  };
}

/** The stack with the selected layer's pattern replaced; an empty stack gets its first layer, on channel 1. */
export function replaceSelected(
  stack: StackRecord,
  pattern: PatternRecord,
): StackRecord {
  return replaceLayer(stack, stack.selected, pattern);
}

/** The General MIDI drum channel, where a drum layer goes when it is free. */
export const drumChannel = 10;

/**
 * The stack with a new layer at the end and selected, on the lowest free channel, or for
 * drums on channel 10 while no layer uses it; a full stack stays as it is.
 */
export function addLayer(
  stack: StackRecord,
  pattern: PatternRecord,
): StackRecord {
  if (stack.layers.length >= maxLayers) return stack;
  const drumsFree =
    pattern.part === "drums" &&
    !stack.layers.some((layer) => layer.channel === drumChannel);
  const layer = {
    pattern,
    channel: drumsFree ? drumChannel : freeChannel(stack),
    muted: false,
    solo: false,
  };
  return {
    ...stack,
    layers: [...stack.layers, layer],
    selected: stack.layers.length,
  };
}

/** The stack without a layer; the last layer is never removed. The selection stays on the same layer where it can. */
export function removeLayer(stack: StackRecord, index: number): StackRecord {
  const count = stack.layers.length;
  if (count <= 1 || index < 0 || index >= count) return stack;
  const selected =
    index < stack.selected
      ? stack.selected - 1
      : Math.min(stack.selected, count - 2);
  return {
    ...stack,
    layers: stack.layers.filter((_, i) => i !== index),
    selected,
  };
}

/** The stack with another layer selected; an index outside the stack changes nothing. */
export function selectLayer(stack: StackRecord, index: number): StackRecord {
  if (stack.layers[index] === undefined || index === stack.selected)
    return stack;
  return { ...stack, selected: index };
}

/** The stack with a layer moved to a channel. */
export function setChannel(
  stack: StackRecord,
  index: number,
  channel: number,
): StackRecord {
  return withLayer(stack, index, (layer) => ({ ...layer, channel }));
}

/** The stack with a layer's mute switch flipped. */
export function toggleMute(stack: StackRecord, index: number): StackRecord {
  return withLayer(stack, index, (layer) => ({
    ...layer,
    muted: !layer.muted,
  }));
}

/** The stack with a layer's solo switch flipped. */
export function toggleSolo(stack: StackRecord, index: number): StackRecord {
  return withLayer(stack, index, (layer) => ({ ...layer, solo: !layer.solo }));
}

/** The longest layer's length in bars; 0 without layers. */
export function stackBars(
  layers: readonly { pattern: PatternRecord }[],
): number {
  return Math.max(0, ...layers.map((layer) => layer.pattern.bars));
}

/**
 * The stack as it sounds with `swing` (0 to 1): every layer's notes swung alike, as the
 * roll shows them, the preview plays them and the files hold them. Swing 0 gives the
 * very stack. The stack itself stays straight; only this copy is swung.
 */
export function swingStack(stack: StackRecord, swing: number): StackRecord {
  if (!(swing > 0)) return stack;
  return {
    ...stack,
    layers: stack.layers.map((layer) => ({
      ...layer,
      pattern: {
        ...layer.pattern,
        notes: swingNotes(layer.pattern.notes, swing),
      },
    })),
  };
}

/**
 * Notes of a loop of `bars` as they sound over `toBars`: repeated when the loop is
 * shorter, as the processor loops each layer at its own length, and cut at the end
 * when it is longer. Lengths are 2, 4, 8 or 16 bars, so repeats always fit whole.
 */
export function loopNotes(
  notes: readonly Note[],
  bars: number,
  toBars: number,
): Note[] {
  const length = bars * 4;
  const end = toBars * 4;
  const result: Note[] = [];
  if (!(length > 0)) return result;
  for (let offset = 0; offset < end; offset += length) {
    for (const note of notes) {
      const s = note.s + offset;
      if (s >= end) continue;
      result.push({ ...note, s, d: Math.min(note.d, end - s) });
    }
  }
  return result;
}

/**
 * The stack's name: the first layer's name with its part word turned into "stack", as in
 * "A stack #537" for "A lead #537"; a name without the part word gets " stack" appended.
 */
export function stackName(stack: StackRecord): string {
  const first = stack.layers[0]?.pattern;
  if (first === undefined) return "stack";
  const words = first.name.split(" ");
  const at = words.indexOf(first.part);
  if (at < 0) return `${first.name} stack`;
  return [...words.slice(0, at), "stack", ...words.slice(at + 1)].join(" ");
}
