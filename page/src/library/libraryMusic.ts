import type { LibraryFiles } from "../bridge/libraryAnswers";
import type { KeyRecord } from "../music/scales";
import type { PatternRecord } from "../state/pattern";
import {
  replaceSelected,
  stackOf,
  swingStack,
  type StackRecord,
} from "../state/stack";
import { stackExport, type MidiExport } from "../ui/stackWorkflow";
import {
  readLibraryItem,
  type LibraryEntry,
  type LibraryItem,
} from "./libraryItem";
import { patternFromMidi } from "./midiPattern";

/** The music of a library entry as the page loads it: a single pattern, or a whole stack. */
export type LibraryMusic =
  | { name: string; pattern: PatternRecord }
  | { name: string; stack: StackRecord };

/** The stem of a plain MIDI entry's file name: "take 1.mid" gives "take 1". */
function midiStem(name: string): string {
  return name.replace(/\.mid$/i, "");
}

/**
 * The music of an entry from its files as libraryRead gives them, or why it cannot be
 * used: a damaged item never is, a plain MIDI file becomes a lead in `key`.
 */
export function musicOfFiles(
  entry: LibraryEntry,
  files: LibraryFiles,
  key: KeyRecord,
): LibraryMusic | { error: string } {
  if (entry.state === "damaged")
    return { error: `${entry.name} is damaged (${entry.reason}).` };
  if (files.error !== "") return { error: files.error };
  if (entry.state === "midi") {
    if (files.midi === null) return { error: `${entry.name} is missing.` };
    const pattern = patternFromMidi(files.midi, midiStem(entry.name), key);
    return "error" in pattern ? pattern : { name: pattern.name, pattern };
  }
  const read = readLibraryItem(files.item);
  if ("damaged" in read)
    return { error: `"${entry.name}" is damaged (${read.damaged}).` };
  return contentOf(read.item);
}

function contentOf(item: LibraryItem): LibraryMusic {
  return item.kind === "pattern"
    ? { name: item.name, pattern: item.pattern }
    : { name: item.name, stack: item.stack };
}

/** The page's stack once the music is loaded: a pattern goes into the selected layer, a stack replaces the stack. */
export function loadedStack(
  current: StackRecord,
  music: LibraryMusic,
): StackRecord {
  return "pattern" in music
    ? replaceSelected(current, music.pattern)
    : music.stack;
}

/** What an audition plays: the stack, or the pattern alone. */
export function auditionStack(music: LibraryMusic): StackRecord {
  return "pattern" in music ? stackOf(music.pattern) : music.stack;
}

/**
 * The MIDI file of an item written by the page, as its Save would have written it at
 * the item's tempo and swing: the drag's fallback when the item's own file is missing.
 */
export function itemMidiFile(item: LibraryItem): MidiExport | null {
  const stack = contentOf(item);
  return stackExport(
    swingStack(auditionStack(stack), item.swing),
    "stack",
    item.bpm,
  );
}

/** The file a failed library drag hands over instead: the item's own bytes written anew, or a plain entry's bytes. */
export function fallbackDragFile(
  entry: LibraryEntry,
  files: LibraryFiles,
): MidiExport | null {
  if (entry.state === "midi")
    return files.midi === null
      ? null
      : { bytes: files.midi, fileName: entry.name };
  if (entry.state !== "ok" || files.error !== "") return null;
  const read = readLibraryItem(files.item);
  const file = "item" in read ? itemMidiFile(read.item) : null;
  // Named as the item's own file would have been.
  return file === null ? null : { ...file, fileName: `${entry.id}.mid` };
}
