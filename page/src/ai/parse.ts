import { cleanNotes, type LooseNote } from "../music/cleanNotes";
import type { Note } from "../music/notes";
import { membersOf } from "./request";

/** A pattern made by the AI: a name of 1 to 40 characters and cleaned notes, never empty. */
export interface AiPattern {
  name: string;
  notes: Note[];
}

/** The name used when the reply gives none. */
export const defaultAiName = "AI idea";
/** The longest name kept, in UTF-16 code units. */
export const maxAiNameLength = 40;
/** The message for a reply text that is not JSON, usually one cut off. */
export const incompleteReplyMessage =
  "The AI reply was incomplete. Try again, or use fewer bars.";
/** The message for a reply without one usable note. */
export const noUsableNotesMessage =
  "The AI returned no usable notes. Please try again.";

// Number() on purpose: models now and then quote numbers ("60"), which should count,
// while a missing member becomes NaN and the note is dropped by cleanNotes. Number()
// of an object calls its toString and valueOf, and a reply such as
// {"toString": 1, "valueOf": 2} has neither callable, so it would throw.
function toNumber(value: unknown): number {
  try {
    return Number(value);
  } catch {
    return NaN;
  }
}

function toLooseNote(element: unknown): LooseNote {
  if (typeof element !== "object" || element === null) {
    return { p: NaN, s: NaN, d: NaN, v: NaN };
  }
  const m = element as Record<string, unknown>;
  return {
    p: toNumber(m.pitch),
    s: toNumber(m.start),
    d: toNumber(m.dur),
    v: m.vel == null ? 100 : toNumber(m.vel),
  };
}

function nameOf(value: unknown): string {
  const trimmed = typeof value === "string" ? value.trim() : "";
  return trimmed === "" ? defaultAiName : trimmed.slice(0, maxAiNameLength);
}

/**
 * The model's reply text as a name and notes cleaned for `bars` bars; throws an Error with
 * a user-facing message when the text is not JSON or holds no usable note.
 */
export function parseAiPattern(text: string, bars: number): AiPattern {
  let reply: unknown;
  try {
    reply = JSON.parse(text);
  } catch {
    throw new Error(incompleteReplyMessage);
  }
  const m = membersOf(reply);
  const elements: readonly unknown[] = Array.isArray(m.notes) ? m.notes : [];
  const notes = cleanNotes(elements.map(toLooseNote), bars * 4);
  if (notes.length === 0) throw new Error(noUsableNotesMessage);
  return { name: nameOf(m.name), notes };
}
