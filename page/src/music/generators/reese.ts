import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { pick, chance } from "../random";
import { above, below } from "../shape";
import { degreeNote, type Generator, type GeneratorRequest } from "./common";
import {
  accentVelocity,
  gated,
  shapeOf,
  textureChance,
  texture,
} from "./shaping";

const lengths = [2, 2.5, 3, 3.5];
const moves = [2, 4, -1, 7, 1];

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = { thin: 1, add: 2, length: 3, move: 4, late: 5, octave: 6 };

const base = 36;

/** A bar's pickup as drawn: where the long note ends and the pickup's degree move; length 4 is none. */
interface Pickup {
  length: number;
  move: number;
}

/**
 * A bar's pickup under Density and Complexity. Density below the default drops drawn
 * pickups, above it adds some to bars drawn without. Complexity above the default starts
 * some pickups a sixteenth late, off the eighth-note lines; below it some pickups play the
 * root an octave up instead of moving away.
 */
function shapePickup(
  request: GeneratorRequest,
  drawn: Pickup,
  bar: number,
): Pickup {
  const { density, complexity } = shapeOf(request);
  let pickup = drawn;
  if (
    drawn.length < 4 &&
    textureChance(request, below(density), salt.thin, bar)
  )
    return { length: 4, move: 0 };
  if (
    drawn.length === 4 &&
    textureChance(request, above(density), salt.add, bar)
  )
    pickup = {
      length: pick(() => texture(request, salt.length, bar), lengths),
      move: pick(() => texture(request, salt.move, bar), moves),
    };
  if (pickup.length === 4) return pickup;
  if (textureChance(request, 0.7 * above(complexity), salt.late, bar))
    pickup = { ...pickup, length: pickup.length + 0.25 };
  if (textureChance(request, below(complexity), salt.octave, bar))
    pickup = { ...pickup, move: 7 };
  return pickup;
}

/** Reese bass: one long note per bar, sometimes cut short by a pickup that fills the bar exactly. */
export const generateReese: Generator = (request, random = Math.random) => {
  const { gate, accent } = shapeOf(request);
  const progression = request.progression ?? drawProgression(request, random);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    // The length and the move are drawn one after the other, as they always were.
    const drawn: Pickup = chance(random, 0.5)
      ? { length: pick(random, lengths), move: pick(random, moves) }
      : { length: 4, move: 0 };
    const { length, move } = shapePickup(request, drawn, b);
    const strong = b % 4 === 0;
    notes.push(
      degreeNote(
        request,
        chord,
        base,
        4 * b,
        gated(length, gate, length),
        accentVelocity(100, 96, strong, accent),
      ),
    );
    if (length < 4) {
      notes.push(
        degreeNote(
          request,
          chord + move,
          base,
          4 * b + length,
          gated(4 - length, gate, 4 - length),
          accentVelocity(96, 96, false, accent),
        ),
      );
    }
  }
  return notes;
};
