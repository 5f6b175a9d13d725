import { readMidiFile } from "../midi/readMidiFile";
import { cleanNotes } from "../music/cleanNotes";
import type { KeyRecord } from "../music/scales";
import type { PatternRecord } from "../state/pattern";

/**
 * A plain MIDI file of the library as a pattern: a lead in the menus' key, as long as
 * the fewest of 2, 4, 8 or 16 bars that hold its notes (later notes cut off), named by
 * its track name or else `fallbackName`. A file the strict reader refuses, or one
 * without notes, gives the reason instead.
 */
export function patternFromMidi(
  bytes: Uint8Array,
  fallbackName: string,
  key: KeyRecord,
): PatternRecord | { error: string } {
  const content = readMidiFile(bytes);
  if ("error" in content)
    return { error: `The MIDI file could not be read (${content.error}).` };
  const notes = cleanNotes(content.notes, content.bars * 4);
  if (notes.length === 0) return { error: "The MIDI file holds no notes." };
  return {
    name: content.name.trim() === "" ? fallbackName : content.name,
    bars: content.bars,
    root: key.root,
    scale: key.scale,
    part: "lead",
    notes,
  };
}
