import type { Note } from "../notes";
import { pick, chance, type Random } from "../random";
import { above, along, below } from "../shape";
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

/** Velocity sets of the rumble: first, second and third sixteenth after the beat. */
export const rumbleVelocities: readonly (readonly [number, number, number])[] =
  [
    [100, 82, 66],
    [92, 92, 70],
    [104, 76, 58],
  ];

const base = 24;
const fillMoves = [4, -3, 2];

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = { thin: 1, fill: 2, extra: 3, extraMove: 4 };

// The rumble's register, MIDI 24 to 45: under 24 (about 33 Hz) a note is felt rather than
// heard and most speakers drop it.
const lowest = 24;
const highest = 45;

/**
 * A stacked rumble's pitch in its register: a chord root below the key's root, or a fill
 * step beyond it, would take the line out, so that note moves an octave the other way.
 */
function inRegister(pitch: number): number {
  if (pitch < lowest) return pitch + 12;
  if (pitch > highest) return pitch - 12;
  return pitch;
}

/**
 * The degree a beat of the rumble plays above its bar's root: the fill bar's last beat
 * moves off the root (dropped below the default Complexity, though its draw is still
 * taken); above the default the second beat of other bars may move as well.
 */
function beatMove(
  request: GeneratorRequest,
  random: Random,
  bar: number,
  beat: number,
): number {
  const { complexity } = shapeOf(request);
  if (beat === 3 && isFillBar(bar, request.bars)) {
    const move = pick(random, fillMoves);
    return textureChance(request, below(complexity), salt.fill, bar) ? 0 : move;
  }
  if (
    beat === 1 &&
    textureChance(request, 0.5 * above(complexity), salt.extra, bar)
  )
    return pick(() => texture(request, salt.extraMove, bar), fillMoves);
  return 0;
}

/** Techno rumble: low sixteenths after every kick (on each bar's chord root in a stack, kept within MIDI 24 to 45), the fill bar moving its last beat off the root. */
export const generateRumble: Generator = (request, random = Math.random) => {
  const { density, gate, accent } = shapeOf(request);
  const velocities = pick(random, rumbleVelocities);
  const skipFirst = chance(random, along(density, 1, 0.5, 0));

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    for (let beat = 0; beat < 4; beat++) {
      const degree = rootShift(request, b) + beatMove(request, random, b, beat);
      for (let place = skipFirst ? 2 : 1; place <= 3; place++) {
        // Below the default Density the last sixteenth of some beats falls silent.
        if (
          place === 3 &&
          textureChance(request, 0.6 * below(density), salt.thin, b, beat)
        )
          continue;
        const note = degreeNote(
          request,
          degree,
          base,
          sixteenth(b, 4 * beat + place),
          gated(0.23, gate, 0.25),
          accentVelocity(velocities[place - 1], velocities[1], false, accent),
        );
        // Alone the rumble keeps the notes its seeds have always given.
        notes.push(
          request.progression === undefined
            ? note
            : { ...note, p: inRegister(note.p) },
        );
      }
    }
  }
  return notes;
};
