import { followChords } from "../chords";
import type { Note } from "../notes";
import { pick, chance } from "../random";
import { above, along, below } from "../shape";
import { degreeNote, sixteenth, type Generator } from "./common";
import {
  accentVelocity,
  densityRhythm,
  gated,
  shapeOf,
  syncopated,
  texture,
  textureChance,
} from "./shaping";

/** The lead's onset sets, in sixteenths from the bar's start. */
export const leadRhythms: readonly (readonly number[])[] = [
  [0, 2, 3, 6, 8, 10, 11, 14],
  [0, 3, 6, 8, 11, 14],
  [0, 2, 4, 6, 8, 10, 12, 14],
  [0, 3, 4, 7, 8, 11, 12, 15],
  [0, 1, 4, 6, 8, 9, 12, 14],
];

const callDegrees = [0, 0, 2, 4, 3, 7, -1, 5];
const answerMoves = [1, 2, -2, 3];
const neighbourMoves = [0, 1, -1];
const base = 60;

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = { density: 1, neighbour: 2, octave: 3, root: 4, syncopation: 5 };

/** One onset of the lead's bar: its sixteenth and the degree it plays in the call and in the answer. */
interface LeadStep {
  n: number;
  call: number;
  answer: number;
}

/**
 * The drawn bar under Density and Complexity. Density leaves onsets out or adds some,
 * an added one repeating or stepping from the onset before it. Complexity moves onsets
 * off the eighth-note lines (or back onto them), lifts some notes an octave and, turned
 * down, pulls degrees back to the root.
 */
function shapeSteps(
  request: Parameters<Generator>[0],
  rhythm: readonly number[],
  call: readonly number[],
  answer: readonly number[],
): LeadStep[] {
  const { complexity } = shapeOf(request);
  const onsets = densityRhythm(request, rhythm, salt.density, 0.6, 0.35);
  let previous: LeadStep = { n: 0, call: call[0], answer: answer[0] };
  const steps: LeadStep[] = [];
  for (const n of onsets) {
    const k = rhythm.indexOf(n);
    if (k >= 0) previous = { n, call: call[k], answer: answer[k] };
    else {
      const move = pick(
        () => texture(request, salt.neighbour, n),
        neighbourMoves,
      );
      previous = {
        n,
        call: previous.call + move,
        answer: previous.answer + move,
      };
    }
    steps.push(varied(request, previous, complexity));
  }
  return syncopated(request, steps, salt.syncopation);
}

/** A step's degrees under Complexity: octave jumps above the default, the root more often below it. */
function varied(
  request: Parameters<Generator>[0],
  step: LeadStep,
  complexity: number,
): LeadStep {
  if (textureChance(request, 0.25 * above(complexity), salt.octave, step.n))
    return { ...step, call: step.call + 7, answer: step.answer + 7 };
  if (
    step.n > 0 &&
    textureChance(request, 0.6 * below(complexity), salt.root, step.n)
  )
    return { ...step, call: 0, answer: 0 };
  return step;
}

/** Drop lead: a one-bar call, answered by a variant that changes its last three notes; in a stack its strong notes follow the chords. */
export const generateLead: Generator = (request, random = Math.random) => {
  const { complexity, gate, accent } = shapeOf(request);
  const rhythm = pick(random, leadRhythms);
  const call = rhythm.map(() => pick(random, callDegrees));
  const answer = call.map((degree, k) =>
    k >= call.length - 3 ? degree + pick(random, answerMoves) : degree,
  );
  const steps = shapeSteps(request, rhythm, call, answer);
  const answerChance = along(complexity, 0, 0.4, 0.9);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    // The fourth bar of a phrase always answers; other odd bars answer only sometimes,
    // and only they draw for it.
    const answers =
      b % 4 === 3 || (b % 2 === 1 && chance(random, answerChance));
    for (let k = 0; k < steps.length; k++) {
      const { n } = steps[k];
      const gap = (k + 1 < steps.length ? steps[k + 1].n : 16) - n;
      const duration = Math.max(0.2, (Math.min(gap, 3) / 4) * 0.9);
      notes.push(
        degreeNote(
          request,
          answers ? steps[k].answer : steps[k].call,
          base,
          sixteenth(b, n),
          gated(duration, gate, gap / 4),
          accentVelocity(k % 2 === 0 ? 110 : 98, 98, n % 4 === 0, accent),
        ),
      );
    }
  }
  return request.progression === undefined
    ? notes
    : followChords(request, request.progression, notes);
};
