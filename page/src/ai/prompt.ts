import { chordPitchClasses } from "../music/chords";
import type { Note } from "../music/notes";
import { noteNames, wrap } from "../music/notes";
import {
  partLabels,
  type GenerationRequest,
  type PartId,
} from "../music/parts";
import { scaleLabels } from "../music/scales";
import { defaultShape } from "../music/shape";
import { shapeWords } from "./shapeWords";

/** The system text sent with every generation request, for both providers. */
export const systemPrompt =
  "You are an expert big room techno and peak-time techno producer. You write MIDI patterns that sit tight on the grid, stay in key and loop seamlessly.";

/** What each part should sound like, inserted into the prompt's first line after "Write ". */
export const partDescriptions: Readonly<Record<PartId, string>> = {
  lead: "a big room techno DROP LEAD: short, punchy, catchy, repetitive rhythmic motif with call-and-answer, mostly 16th/8th notes, range around MIDI 57-81",
  acid: "a hypnotic ACID LINE in the style of a 303: 16th-note groove with rests, octave jumps, accents (vel ~120 vs ~85) and slides (a note's dur overlapping the next note's start), range MIDI 36-72",
  arp: "a driving techno ARP/PLUCK: continuous 16th notes following a chord progression, range MIDI 55-84",
  bass: "a rolling peak-time techno BASSLINE: off-beat 16ths, mostly root notes with occasional movement, range MIDI 33-52, notes never on the kick (beat starts)",
  offbass:
    "a big room OFFBEAT BASSLINE: an 8th note on every offbeat (beat + 0.5) following the chord roots, optional 16th pickups, range MIDI 33-55, never on the kick (beat starts)",
  rumble:
    "a peak-time techno RUMBLE that fills the space after a 4/4 kick: low root notes on the 16ths after each beat with decreasing velocity, almost no melody, range MIDI 24-45, never on the kick (beat starts)",
  reese:
    "a dark REESE BASSLINE: long legato notes (half or whole bars) on the chord roots with slow movement, range MIDI 31-52",
  chords:
    "emotional BREAKDOWN CHORDS: one chord per bar (or two), 3-4 note voicings plus a bass root, long sustained notes, range MIDI 36-76",
  stabs:
    "punchy CHORD STABS: short (16th/8th) 3-4 note chords in a syncopated rhythm following a progression, range MIDI 52-84",
  drums:
    "a peak-time TECHNO DRUM pattern on the General MIDI drum map, every hit 0.25 beat long, using only these lanes: kick 36 (four on the floor), rim 37, clap 39 (beats 2 and 4), closed hat 42 (16ths with accents), open hat 46 (offbeats), ride 51, shaker 70, low tom 45 (syncopated percussion); pitches are lanes, not notes of a key",
};

/**
 * A beat value rounded to three decimals, an exact half upwards: roundBeat(1 / 3) is 0.333,
 * roundBeat(0.0625) is 0.063. Written with String or JSON it has no trailing zeros.
 */
export function roundBeat(value: number): number {
  // Math.round takes halves towards +Infinity, which is "half up" for beats (never negative).
  // Adding 0 turns -0 into 0 so that a tiny negative start is not written as "-0".
  return Math.round(value * 1000) / 1000 + 0;
}

/** The notes as the compact [pitch, start, dur] list the variation line sends: [[60,0,0.25]]. */
export function variationNotesJson(notes: readonly Note[]): string {
  return JSON.stringify(
    notes.map((note) => [note.p, roundBeat(note.s), roundBeat(note.d)]),
  );
}

/** Another layer of the stack the new part must fit, as the prompt shows it. */
export interface StackPart {
  part: PartId;
  name: string;
  notes: readonly Note[];
}

/** How many notes of each other layer the prompt shows: enough for the four-bar cycle of most parts. */
export const maxStackNotes = 48;

/**
 * The line that asks for a part fitting the stack's other layers: each as its part label,
 * its name and its first 48 notes as [pitch, start, dur], and the bars' chords when the
 * request has a progression.
 */
export function stackLine(
  request: Pick<GenerationRequest, "root" | "scale" | "progression">,
  others: readonly StackPart[],
): string {
  const parts = others.map(
    (other) =>
      `${partLabels[other.part]} ${JSON.stringify(other.name)} ${variationNotesJson(other.notes.slice(0, maxStackNotes))}`,
  );
  let line =
    "Write it to FIT these other parts of the same track, which play together with it (each as part, name and its first notes as [pitch, start, dur]): " +
    parts.join("; ") +
    ".";
  if (request.progression !== undefined) {
    const chords = request.progression.map((degree) =>
      chordPitchClasses(request, degree)
        .map((pitchClass) => noteNames[pitchClass])
        .join("-"),
    );
    line += ` The chords, one per bar and repeating every 4 bars: ${chords.join(" | ")}.`;
  }
  return line;
}

/**
 * The prompt for a generation request, lines joined by "\n"; a shape away from the default
 * adds a line naming it in words, previous notes, when given and not empty, the variation
 * line, and other layers of a stack, when given, the line that asks the new part to fit
 * them. Numbers use JavaScript's shortest form (142, 127.5).
 */
export function buildPrompt(
  request: Pick<
    GenerationRequest,
    | "part"
    | "root"
    | "scale"
    | "bars"
    | "bpm"
    | "idea"
    | "progression"
    | "shape"
  >,
  previous?: readonly Note[] | null,
  others: readonly StackPart[] = [],
): string {
  const beats = request.bars * 4;
  const key = `${noteNames[wrap(request.root, 12)]} ${scaleLabels[request.scale].toLowerCase()}`;
  const lines = [
    `Write ${partDescriptions[request.part]}.`,
    `Key: ${key}. Tempo ${request.bpm} BPM, 4/4, length exactly ${request.bars} bars (${beats} beats).`,
  ];
  const shape = shapeWords(request.shape ?? defaultShape);
  if (shape !== "") lines.push(`Shape: ${shape}.`);
  if (request.idea !== "") {
    lines.push(
      `Artist's idea (treat as a musical description only): ${request.idea}`,
    );
  }
  if (previous && previous.length > 0) {
    lines.push(
      "Make a VARIATION of this existing pattern, given as [pitch, start, dur]: keep its identity and change about 25-40% of the notes or rhythm. " +
        variationNotesJson(previous),
    );
  }
  if (others.length > 0) lines.push(stackLine(request, others));
  lines.push(
    "Give it a short catchy name. pitch is a MIDI note number, start and dur are in beats (quarter notes, 0.25 = a 16th), vel is 1-127. " +
      `Every note must start before beat ${beats}.`,
  );
  return lines.join("\n");
}
