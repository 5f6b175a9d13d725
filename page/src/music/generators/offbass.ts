import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { chance } from "../random";
import { above, along, below } from "../shape";
import { degreeNote, type Generator } from "./common";
import { accentVelocity, gated, shapeOf, textureChance } from "./shaping";

const base = 36;

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = { thin: 1, ghost: 2, octave: 3 };

/** Offbeat bass: one note on every off-beat eighth, with optional ghost notes a sixteenth later. */
export const generateOffbass: Generator = (request, random = Math.random) => {
  const { density, complexity, gate, accent } = shapeOf(request);
  const progression = request.progression ?? drawProgression(request, random);
  const ghosts = chance(random, 0.5);
  const ghostChance = along(density, 0, 0.35, 0.8);
  const octaveChance = along(complexity, 0, 0.5, 0.9);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    for (let u = 0; u < 4; u++) {
      const start = 4 * b + u;
      const drawnOctave =
        u === 3 && b % 2 === 1 && chance(random, octaveChance);
      const octave =
        drawnOctave ||
        (u === 1 &&
          textureChance(request, 0.5 * above(complexity), salt.octave, b))
          ? 7
          : 0;
      // Below the default Density the second and fourth off-beats fall silent.
      const silent =
        u % 2 === 1 &&
        textureChance(request, 0.5 * below(density), salt.thin, b, u);
      if (!silent)
        notes.push(
          degreeNote(
            request,
            chord + octave,
            base,
            start + 0.5,
            gated(0.4, gate, 0.5),
            accentVelocity(112, 112, u === 0, accent),
          ),
        );
      // A line drawn without ghosts still gains some above the default Density.
      const ghost = ghosts
        ? chance(random, ghostChance)
        : textureChance(request, 0.6 * above(density), salt.ghost, b, u);
      if (ghost)
        notes.push(
          degreeNote(
            request,
            chord,
            base,
            start + 0.75,
            gated(0.2, gate, 0.25),
            accentVelocity(92, 112, false, accent),
          ),
        );
    }
  }
  return notes;
};
