import type { Note } from "../notes";
import { pick, chance, type Random } from "../random";
import { degreeToPitch } from "../scales";
import { above, below } from "../shape";
import {
  degreeNote,
  isFillBar,
  rootShift,
  sixteenth,
  type Generator,
  type GeneratorRequest,
} from "./common";
import {
  accentVelocity,
  gated,
  shapeOf,
  textureChance,
  texture,
} from "./shaping";

const base = 36;
const moves = [4, 7, -3];
const turnarounds = [2, 4, 6];

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = {
  thin: 1,
  move: 2,
  moveDegree: 3,
  turnaround: 4,
  extraTurn: 5,
  add: 6,
  addMove: 7,
  addDegree: 8,
};

/** A note's degree above the root as the line draws it: mostly the root, sometimes a move. */
function drawnDegree(random: Random): number {
  return chance(random, 0.85) ? 0 : pick(random, moves);
}

/** The degree of a note Density added, chosen like a drawn one but from texture. */
function addedDegree(request: GeneratorRequest, s: number): number {
  if (textureChance(request, 0.85, salt.addMove, s)) return 0;
  return pick(() => texture(request, salt.addDegree, s), moves);
}

/**
 * The degree of one bass note above its root: Complexity moves root notes to other
 * degrees above the default and brings moved notes back to the root below it, both
 * without taking a draw, so the line's own draws stay in step.
 */
function bassDegree(
  request: GeneratorRequest,
  drawn: number,
  s: number,
): number {
  const { complexity } = shapeOf(request);
  // One texture value decides either way; only one of them can apply to a note.
  if (
    drawn === 0 &&
    textureChance(request, 0.45 * above(complexity), salt.move, s)
  )
    return pick(() => texture(request, salt.moveDegree, s), moves);
  if (drawn !== 0 && textureChance(request, below(complexity), salt.move, s))
    return 0;
  return drawn;
}

/** Whether a bar ends on the turnaround: the fill bar, dropped below the default Complexity; some other bars above it. */
function turnsAround(request: GeneratorRequest, bar: number): boolean {
  const { complexity } = shapeOf(request);
  if (isFillBar(bar, request.bars))
    return !textureChance(request, below(complexity), salt.turnaround, bar);
  return (
    bar % 2 === 1 &&
    textureChance(request, 0.6 * above(complexity), salt.extraTurn, bar)
  );
}

/** Rolling bass: sixteenths between the kicks, mostly on the root (each bar's chord root in a stack), with a turnaround at the end of each phrase. */
export const generateBass: Generator = (request, random = Math.random) => {
  const { density, gate, accent } = shapeOf(request);
  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const shift = rootShift(request, b);
    for (let beat = 0; beat < 4; beat++) {
      // The sixteenth on the beat stays free for the kick. A beat drawn without the
      // first sixteenth may gain it above the default Density; its degree then comes
      // from texture, so the draws of the rest of the line stay in step.
      const full = chance(random, 0.7);
      for (const position of [1, 2, 3]) {
        const n = 4 * beat + position;
        const added =
          position === 1 &&
          !full &&
          textureChance(request, above(density), salt.add, b, n);
        if (position === 1 && !full && !added) continue;
        const drawn = added
          ? addedDegree(request, 16 * b + n)
          : drawnDegree(random);
        // Below the default Density the sixteenths around the eighth drop out too.
        if (
          position !== 2 &&
          textureChance(request, 0.6 * below(density), salt.thin, b, n)
        )
          continue;
        notes.push(
          degreeNote(
            request,
            shift + bassDegree(request, drawn, 16 * b + n),
            base,
            sixteenth(b, n),
            gated(0.22, gate, 0.25),
            accentVelocity(position === 2 ? 115 : 100, 100, false, accent),
          ),
        );
      }
    }
  }

  // The turnaround draws after the whole line, in note order, so the line itself
  // does not depend on the pattern's length.
  return notes.map((note) => {
    const bar = Math.floor(note.s / 4);
    if (
      note.s % 4 < 3 ||
      !(isFillBar(bar, request.bars) || turnsAround(request, bar))
    )
      return note;
    // The fill bar always draws, so a turnaround left out keeps the draws in step.
    const move = isFillBar(bar, request.bars)
      ? pick(random, turnarounds)
      : pick(() => texture(request, salt.turnaround, note.s), turnarounds);
    if (!turnsAround(request, bar)) return note;
    const degree = rootShift(request, bar) + move;
    return { ...note, p: degreeToPitch(request, degree, base) };
  });
};
