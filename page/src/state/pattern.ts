import type { Note } from "../music/notes";
import type { PartId } from "../music/parts";
import type { ScaleId } from "../music/scales";
import type { Shape } from "../music/shape";

/**
 * A pattern as shown and stored: its notes have passed cleanNotes when made. A built-in
 * pattern carries the seed it was drawn from, an AI pattern `ai: true` instead; patterns
 * stored before seeds existed carry neither. A pattern changed by hand in the roll keeps
 * its seed and carries `edited: true`. A built-in pattern made with Shape controls away
 * from their defaults carries them as `shape`; regenerating from its seed with that
 * shape gives its notes again.
 */
export interface PatternRecord {
  name: string;
  bars: number;
  root: number;
  scale: ScaleId;
  part: PartId;
  seed?: number;
  ai?: true;
  edited?: true;
  shape?: Shape;
  notes: Note[];
}
