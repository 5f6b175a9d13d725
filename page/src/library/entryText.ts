import { noteNames, wrap } from "../music/notes";
import { partLabels } from "../music/parts";
import { scaleLabels } from "../music/scales";
import type { LibraryEntry } from "./libraryItem";

/** A tempo as the row shows it: 142 gives "142 BPM", 127.5 gives "127.5 BPM". */
function bpmText(bpm: number): string {
  return `${Math.round(bpm * 100) / 100} BPM`;
}

/**
 * The line under an entry's name: part, key (none for drums), length and tempo of a
 * good entry; why a damaged one cannot be used; what a plain MIDI file is.
 */
export function entryLine(entry: LibraryEntry): string {
  if (entry.state === "damaged") return `Damaged: ${entry.reason}`;
  if (entry.state === "midi") return "MIDI file · loads as a lead";
  const key =
    entry.part === "drums"
      ? []
      : [`${noteNames[wrap(entry.root, 12)]} ${scaleLabels[entry.scale]}`];
  const bars = entry.bars === 1 ? "1 bar" : `${entry.bars} bars`;
  return [partLabels[entry.part], ...key, bars, bpmText(entry.bpm)].join(" · ");
}
