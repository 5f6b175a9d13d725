import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { pick } from "../random";
import { above, below } from "../shape";
import { degreeNote, sixteenth, type Generator } from "./common";
import {
  accentVelocity,
  gated,
  shapeOf,
  textureChance,
  texture,
} from "./shaping";

/** The arp's four-step shapes, as degree offsets from the bar's chord. */
export const arpShapes: readonly (readonly number[])[] = [
  [0, 2, 4, 7],
  [0, 4, 2, 4],
  [0, 2, 4, 2],
  [7, 4, 2, 0],
];

const base = 60;

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = { thin: 1, ratchet: 2, bar: 3, barShape: 4, octave: 5, root: 6 };

/**
 * The degree offset a step plays: the bar's shape, some bars taking another shape and
 * some steps jumping an octave above the default Complexity, more steps falling back to
 * the chord's root below it.
 */
function stepOffset(
  request: Parameters<Generator>[0],
  drawn: readonly number[],
  b: number,
  u: number,
): number {
  const { complexity } = shapeOf(request);
  const shape = textureChance(request, 0.6 * above(complexity), salt.bar, b)
    ? pick(() => texture(request, salt.barShape, b), arpShapes)
    : drawn;
  const offset = shape[u % 4];
  if (textureChance(request, 0.3 * above(complexity), salt.octave, u))
    return offset + 7;
  // Keyed on the step of the shape, so every beat still plays the same figure.
  if (
    u % 4 > 0 &&
    textureChance(request, 0.7 * below(complexity), salt.root, u % 4)
  )
    return 0;
  return offset;
}

/** Arp / pluck: sixteen notes per bar cycling a four-step shape over the progression. */
export const generateArp: Generator = (request, random = Math.random) => {
  const { density, gate, accent } = shapeOf(request);
  const progression = request.progression ?? drawProgression(request, random);
  const drawn = pick(random, arpShapes);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    for (let u = 0; u < 16; u++) {
      // Density leaves out steps off the beat, or splits steps into two thirty-seconds.
      if (
        u % 4 > 0 &&
        textureChance(request, 0.75 * below(density), salt.thin, u)
      )
        continue;
      const ratchet = textureChance(
        request,
        0.5 * above(density),
        salt.ratchet,
        u,
      );
      const length = ratchet ? 0.1 : 0.2;
      const room = ratchet ? 0.125 : 0.25;
      const degree = chord + stepOffset(request, drawn, b, u);
      const velocity = accentVelocity(
        u % 4 === 0 ? 112 : 92,
        92,
        u === 0,
        accent,
      );
      const starts = ratchet
        ? [sixteenth(b, u), sixteenth(b, u) + room]
        : [sixteenth(b, u)];
      for (const start of starts)
        notes.push(
          degreeNote(
            request,
            degree,
            base,
            start,
            gated(length, gate, room),
            velocity,
          ),
        );
    }
  }
  return notes;
};
