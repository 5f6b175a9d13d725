import { followChords } from "../chords";
import type { Note } from "../notes";
import { pick, chance, type Random } from "../random";
import { above, along, below, type Shape } from "../shape";
import { degreeNote, isFillBar, sixteenth, type Generator } from "./common";
import { shapeOf, textureChance } from "./shaping";

interface AcidStep {
  on: boolean;
  degree: number;
  up: boolean;
  accent: boolean;
  slide: boolean;
}

const stepDegrees = [0, 0, 0, 2, 3, 4, 6, -1];
const base = 48;

/** The chances an acid step draws against, moved by the Shape controls; the default gives the line's own. */
function stepChances(shape: Shape) {
  return {
    on: along(shape.density, 0.2, 0.62, 0.95),
    // Complexity moves onsets between the eighth-note lines and the sixteenths between
    // them while keeping about as many: 8 off-eighth and 7 on-eighth steps draw "on".
    offEighth: along(shape.complexity, 0.4, 1, 1.4),
    onEighth: along(shape.complexity, 1.6, 1, 0.6),
    up: along(shape.complexity, 0, 0.22, 0.5),
    accent: along(shape.accent, 0, 0.3, 0.65),
    slide: along(shape.gate, 0, 0.18, 0.6),
  };
}

// Every step draws all of its qualities, even when it is off, so the number of
// draws per sequence is fixed, whatever the Shape controls; step 0 is always on and
// draws no "on".
function makeSequence(random: Random, shape: Shape): AcidStep[] {
  const odds = stepChances(shape);
  return Array.from({ length: 16 }, (_, i) => ({
    on:
      i === 0 ||
      chance(random, odds.on * (i % 2 === 1 ? odds.offEighth : odds.onEighth)),
    degree: pick(random, stepDegrees),
    up: chance(random, odds.up),
    accent: chance(random, odds.accent),
    slide: chance(random, odds.slide),
  }));
}

/**
 * Below the default Complexity a step's degree falls back to the root, so the line
 * repeats one note more; above it every other bar of a phrase may end on the second
 * sequence, not only the fill bar.
 */
function plainer(
  request: Parameters<Generator>[0],
  steps: AcidStep[],
): AcidStep[] {
  const { complexity } = shapeOf(request);
  return steps.map((step, i) =>
    textureChance(request, 0.8 * below(complexity), 1, i)
      ? { ...step, degree: 0, up: false }
      : step,
  );
}

/** Velocities of an accented and a plain step: the contrast grows with the Accent control. */
function acidVelocities(accent: number): [number, number] {
  return [along(accent, 92, 122, 127), along(accent, 92, 86, 70)];
}

/** Acid line: a sixteen-step sequence with octave jumps, accents and slides; fill bars end on a second sequence; in a stack its strong notes follow the chords. */
export const generateAcid: Generator = (request, random = Math.random) => {
  const shape = shapeOf(request);
  const sequenceA = plainer(request, makeSequence(random, shape));
  const sequenceB = plainer(request, makeSequence(random, shape));
  const fillSteps = [...sequenceA.slice(0, 8), ...sequenceB.slice(8)];
  const extraFill = 0.7 * above(shape.complexity);
  const [loud, soft] = acidVelocities(shape.accent);
  const shortLength = along(shape.gate, 0.08, 0.18, 0.22);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const fill =
      isFillBar(b, request.bars) ||
      (b % 2 === 1 && textureChance(request, extraFill, 2, b));
    const steps = fill ? fillSteps : sequenceA;
    for (let i = 0; i < 16; i++) {
      const step = steps[i];
      if (!step.on) continue;
      let next = i + 1;
      while (next < 16 && !steps[next].on) next++;
      // A slide reaches just past the next note's start, so a synth can glide into it.
      const duration = step.slide
        ? Math.min(1, (next - i) / 4 + 0.05)
        : shortLength;
      const note = degreeNote(
        request,
        step.degree,
        base,
        sixteenth(b, i),
        duration,
        step.accent ? loud : soft,
      );
      notes.push(step.up ? { ...note, p: note.p + 12 } : note);
    }
  }
  return request.progression === undefined
    ? notes
    : followChords(request, request.progression, notes);
};
