import { wrap, type Note } from "../notes";
import type { GenerationRequest } from "../parts";
import type { Random } from "../random";
import { degreeToPitch, type KeyRecord } from "../scales";

/** The members of a generation request that generators read. */
export type GeneratorRequest = Pick<
  GenerationRequest,
  "root" | "scale" | "bars" | "progression" | "drumKick" | "shape" | "seed"
>;

/** A style generator: a request and an optional random source in, uncleaned notes out. */
export type Generator = (request: GeneratorRequest, random?: Random) => Note[];

/** A note record built from a scale degree, members in the order p, s, d, v. */
export function degreeNote(
  key: KeyRecord,
  degree: number,
  base: number,
  start: number,
  duration: number,
  velocity: number,
): Note {
  return {
    p: degreeToPitch(key, degree, base),
    s: start,
    d: duration,
    v: velocity,
  };
}

/**
 * The degree a root-bound part (bass, rumble) plays as its root in a bar: the bar's chord
 * root in the octave nearest the key's root, so the line moves with the chords without
 * climbing out of its register; 0, the key's root, without a progression. Degrees 4 to 6
 * go below: chord 5 gives -2.
 */
export function rootShift(request: GeneratorRequest, bar: number): number {
  if (request.progression === undefined) return 0;
  const chord = wrap(request.progression[wrap(bar, 4)], 7);
  return chord > 3 ? chord - 7 : chord;
}

/** Beat at which sixteenth n of bar b starts: sixteenth(1, 2) is 4.5. */
export function sixteenth(bar: number, n: number): number {
  return 4 * bar + n / 4;
}

/** Whether a bar is the fill bar of its four-bar phrase; 2-bar patterns have none. */
export function isFillBar(bar: number, bars: number): boolean {
  return bars >= 4 && bar % 4 === 3;
}
