import type { Note } from "../../music/notes";
import { isPartId } from "../../music/parts";
import {
  isSoundId,
  resolveSound,
  type ConcreteSoundId,
} from "../../music/sounds";
import { loopNotes } from "../../state/stack";

// What a preview plays, decided before any audio node exists: the loop's length,
// each layer's notes over it and sound, and whether the separate kick plays.

/** Another layer that a preview plays along, with the automatic sound of its part. */
export interface PreviewLayer {
  notes: readonly Note[];
  bars: number;
  part: string;
}

/** One layer as the loop plays it: its notes repeated over the whole loop, and its sound. */
export interface PlannedLayer {
  notes: readonly Note[];
  sound: ConcreteSoundId;
}

/** A preview's loop: its length in bars, its layers and whether the separate kick plays. */
export interface LoopPlan {
  loopBars: number;
  layers: readonly PlannedLayer[];
  kick: boolean;
}

/** The patch for a sound and part; a stored pattern with an unknown part falls back to the lead's sound. */
export function patchFor(sound: unknown, part: unknown): ConcreteSoundId {
  const id = isSoundId(sound) ? sound : "auto";
  if (!isPartId(part)) return id === "auto" ? "supersaw" : id;
  return resolveSound(id, part);
}

/**
 * The loop of a pattern played with `sound` and other layers with their parts' own
 * sounds: as long as the longest layer, each shorter one repeated to fill it.
 * planLoop({ notes, bars: 2, part: "lead" }, "auto", [arp4Bars], true) loops 4 bars.
 */
export function planLoop(
  first: PreviewLayer,
  sound: unknown,
  others: readonly PreviewLayer[],
  kick: boolean,
): LoopPlan {
  const all = [first, ...others];
  const loopBars = Math.max(...all.map((layer) => layer.bars));
  return {
    loopBars,
    layers: all.map((layer, i) => ({
      notes:
        layer.bars === loopBars
          ? layer.notes
          : loopNotes(layer.notes, layer.bars, loopBars),
      sound: patchFor(i === 0 ? sound : "auto", layer.part),
    })),
    // A drum pattern brings its own kick; a second one would double it.
    kick: kick && !all.some((layer) => layer.part === "drums"),
  };
}
