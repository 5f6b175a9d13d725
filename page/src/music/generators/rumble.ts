import type { Note } from "../notes";
import { pick, chance } from "../random";
import {
  degreeNote,
  isFillBar,
  rootShift,
  sixteenth,
  type Generator,
} from "./common";

/** Velocity sets of the rumble: first, second and third sixteenth after the beat. */
export const rumbleVelocities: readonly (readonly [number, number, number])[] =
  [
    [100, 82, 66],
    [92, 92, 70],
    [104, 76, 58],
  ];

const base = 24;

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

/** Techno rumble: low sixteenths after every kick (on each bar's chord root in a stack, kept within MIDI 24 to 45), the fill bar moving its last beat off the root. */
export const generateRumble: Generator = (request, random = Math.random) => {
  const velocities = pick(random, rumbleVelocities);
  const skipFirst = chance(random, 0.5);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    for (let beat = 0; beat < 4; beat++) {
      const degree =
        rootShift(request, b) +
        (beat === 3 && isFillBar(b, request.bars)
          ? pick(random, [4, -3, 2])
          : 0);
      for (let place = skipFirst ? 2 : 1; place <= 3; place++) {
        const note = degreeNote(
          request,
          degree,
          base,
          sixteenth(b, 4 * beat + place),
          0.23,
          velocities[place - 1],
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
