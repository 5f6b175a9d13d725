import { followChords } from "../chords";
import type { Note } from "../notes";
import { pick, chance, type Random } from "../random";
import { degreeNote, isFillBar, sixteenth, type Generator } from "./common";

interface AcidStep {
  on: boolean;
  degree: number;
  up: boolean;
  accent: boolean;
  slide: boolean;
}

const stepDegrees = [0, 0, 0, 2, 3, 4, 6, -1];
const base = 48;

// Every step draws all of its qualities, even when it is off, so the number of
// draws per sequence is fixed; step 0 is always on and draws no "on".
function makeSequence(random: Random): AcidStep[] {
  return Array.from({ length: 16 }, (_, i) => ({
    on: i === 0 || chance(random, 0.62),
    degree: pick(random, stepDegrees),
    up: chance(random, 0.22),
    accent: chance(random, 0.3),
    slide: chance(random, 0.18),
  }));
}

/** Acid line: a sixteen-step sequence with octave jumps, accents and slides; fill bars end on a second sequence; in a stack its strong notes follow the chords. */
export const generateAcid: Generator = (request, random = Math.random) => {
  const sequenceA = makeSequence(random);
  const sequenceB = makeSequence(random);
  const fillSteps = [...sequenceA.slice(0, 8), ...sequenceB.slice(8)];

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const steps = isFillBar(b, request.bars) ? fillSteps : sequenceA;
    for (let i = 0; i < 16; i++) {
      const step = steps[i];
      if (!step.on) continue;
      let next = i + 1;
      while (next < 16 && !steps[next].on) next++;
      // A slide reaches just past the next note's start, so a synth can glide into it.
      const duration = step.slide ? Math.min(1, (next - i) / 4 + 0.05) : 0.18;
      const note = degreeNote(
        request,
        step.degree,
        base,
        sixteenth(b, i),
        duration,
        step.accent ? 122 : 86,
      );
      notes.push(step.up ? { ...note, p: note.p + 12 } : note);
    }
  }
  return request.progression === undefined
    ? notes
    : followChords(request, request.progression, notes);
};
