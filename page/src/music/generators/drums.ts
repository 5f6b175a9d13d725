import type { Note } from "../notes";
import { chance, pick } from "../random";
import { drum, drumHit, withoutKick } from "../drums";
import { above, along, below } from "../shape";
import {
  isFillBar,
  sixteenth,
  type Generator,
  type GeneratorRequest,
} from "./common";
import { accentVelocity, shapeOf, textureChance, texture } from "./shaping";

/** Closed-hat accent shapes: velocities of the four sixteenths of a beat. */
export const hatShapes: readonly (readonly [number, number, number, number])[] =
  [
    [92, 58, 100, 62],
    [78, 64, 110, 64],
    [100, 70, 84, 96],
  ];

/** Kick figures of a fill bar's last beat, sixteenths 12..15; each keeps the beat itself. */
export const kickFills: readonly (readonly number[])[] = [
  [12, 14],
  [12, 15],
  [12, 14, 15],
  [12, 13, 14, 15],
];

/** One hit of a percussion figure: lane note, sixteenth of the bar, velocity. */
export type FigureHit = readonly [number, number, number];

/** Syncopated one-bar techno percussion figures over rim, shaker and tom. */
export const percussionFigures: readonly (readonly FigureHit[])[] = [
  [
    [drum.rim, 3, 90],
    [drum.rim, 11, 84],
    [drum.shaker, 6, 70],
    [drum.shaker, 14, 74],
  ],
  [
    [drum.rim, 7, 96],
    [drum.tom, 10, 88],
    [drum.rim, 15, 80],
  ],
  [
    [drum.shaker, 1, 60],
    [drum.shaker, 3, 76],
    [drum.shaker, 9, 60],
    [drum.shaker, 11, 76],
    [drum.tom, 13, 92],
  ],
  [
    [drum.rim, 2, 82],
    [drum.rim, 5, 94],
    [drum.rim, 13, 88],
  ],
  [
    [drum.tom, 3, 90],
    [drum.tom, 6, 84],
    [drum.rim, 11, 92],
    [drum.shaker, 15, 68],
  ],
];

/** Sixteenths a ghost clap may fall on: between the backbeats, never on them. */
export const ghostClapPlaces: readonly number[] = [7, 10, 15];

const hit = (p: number, bar: number, n: number, v: number): Note => ({
  p,
  s: sixteenth(bar, n),
  d: drumHit,
  v,
});

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = {
  ride: 1,
  rideStep: 2,
  figureThin: 3,
  shaker: 4,
  ghost: 5,
  ghostPlace: 6,
  plainFill: 7,
  tomFill: 8,
};

/** The ride's step in sixteenths (0: no ride) under Density: dropped below the default, added above it. */
function shapedRide(request: GeneratorRequest, drawn: number): number {
  const { density } = shapeOf(request);
  if (drawn > 0 && textureChance(request, below(density), salt.ride)) return 0;
  if (drawn === 0 && textureChance(request, 0.8 * above(density), salt.ride))
    return pick(() => texture(request, salt.rideStep), [2, 1]);
  return drawn;
}

/** A bar's ghost clap sixteenth (−1: none) under Complexity: dropped below the default, added above it. */
function shapedGhost(
  request: GeneratorRequest,
  drawn: number,
  bar: number,
): number {
  const { complexity } = shapeOf(request);
  // One texture value decides either way; only one of them can apply to a bar.
  if (drawn >= 0 && textureChance(request, below(complexity), salt.ghost, bar))
    return -1;
  if (
    drawn < 0 &&
    textureChance(request, 0.7 * above(complexity), salt.ghost, bar)
  )
    return pick(() => texture(request, salt.ghostPlace, bar), ghostClapPlaces);
  return drawn;
}

/**
 * The percussion hits of a bar's sixteenth under Density and Complexity: below the
 * default Density hits of the figure drop out, above it shakers fill free sixteenths off
 * the beat; above the default Complexity some bars end on a tom fill.
 */
function percussionAt(
  request: GeneratorRequest,
  figureAt: readonly FigureHit[][],
  bar: number,
  n: number,
): readonly FigureHit[] {
  const { density, complexity } = shapeOf(request);
  // The figure's own list is shared by every bar: it is filtered or extended into a new
  // list only when a control asks for it, which keeps the default shape cheap.
  const thin = 0.8 * below(density);
  let hits: readonly FigureHit[] =
    thin > 0
      ? figureAt[n].filter(
          (_, k) => !textureChance(request, thin, salt.figureThin, n, k),
        )
      : figureAt[n];
  const shaker =
    hits.length === 0 &&
    n % 2 === 1 &&
    textureChance(request, 0.5 * above(density), salt.shaker, n);
  if (shaker) hits = [[drum.shaker, n, 64]];
  const tomFill =
    n >= 13 &&
    bar % 2 === 1 &&
    !isFillBar(bar, request.bars) &&
    textureChance(request, 0.6 * above(complexity), salt.tomFill, bar);
  if (tomFill && !hits.some(([p]) => p === drum.tom))
    hits = [...hits, [drum.tom, n, 80 + 4 * (n - 13)]];
  return hits;
}

/** A fill bar's kick figure: the drawn one, or the plain four below the default Complexity. */
function fillKicks(
  request: GeneratorRequest,
  drawn: readonly number[],
  bar: number,
): number[] {
  const { complexity } = shapeOf(request);
  if (textureChance(request, below(complexity), salt.plainFill, bar))
    return [0, 4, 8, 12];
  return [0, 4, 8, ...drawn];
}

/**
 * The notes from index `first` on (one sixteenth's few hits) put in pitch order in place,
 * by insertion, so the pattern comes out in start-then-pitch order without sorting it
 * whole or making a list per sixteenth.
 */
function sortByPitchFrom(notes: Note[], first: number): void {
  for (let i = first + 1; i < notes.length; i++) {
    const note = notes[i];
    let j = i - 1;
    while (j >= first && notes[j].p > note.p) {
      notes[j + 1] = notes[j];
      j--;
    }
    notes[j + 1] = note;
  }
}

/**
 * Techno drums on the General MIDI map, every hit a sixteenth long: four-on-the-floor
 * kick (a fill bar varies its last beat and keeps the beat), claps on 2 and 4 with an
 * occasional ghost, open hats on the offbeats, a closed-hat sixteenth line in an accent
 * shape with some sixteenths left out, a ride in eighths or sixteenths in some patterns,
 * and a percussion figure on rim, shaker and tom. Key, scale and progression play no
 * part; `drumKick: false` leaves the kick out after every draw, so the other lanes are
 * the same with or without it. The Shape controls move the hats, ride, percussion,
 * ghost claps, fills and every hit's velocity but the kick's: the floor is never touched.
 */
export const generateDrums: Generator = (request, random = Math.random) => {
  const { density, accent } = shapeOf(request);
  const shape = pick(random, hatShapes);
  const ride = shapedRide(
    request,
    chance(random, 0.35) ? pick(random, [2, 1]) : 0,
  );
  const figure = pick(random, percussionFigures);
  const dropChance = along(density, 0.6, 0.12, 0);
  const shaped = (p: number, bar: number, n: number, v: number): Note =>
    hit(p, bar, n, accentVelocity(v, 80, false, accent));

  // The figure's hits by sixteenth, so each sixteenth's hits are made together and
  // come out in start-then-pitch order without sorting the whole pattern.
  const figureAt: FigureHit[][] = Array.from({ length: 16 }, () => []);
  for (const figureHit of figure) figureAt[figureHit[1]].push(figureHit);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const kicks = isFillBar(b, request.bars)
      ? fillKicks(request, pick(random, kickFills), b)
      : [0, 4, 8, 12];
    const ghost = shapedGhost(
      request,
      chance(random, 0.3) ? pick(random, ghostClapPlaces) : -1,
      b,
    );
    for (let n = 0; n < 16; n++) {
      const dropHat = chance(random, dropChance);
      const first = notes.length;
      if (kicks.includes(n)) notes.push(hit(drum.kick, b, n, n % 4 ? 96 : 120));
      if (n === 4 || n === 12) notes.push(shaped(drum.clap, b, n, 110));
      if (n === ghost) notes.push(shaped(drum.clap, b, n, 46));
      if (n % 4 === 2) notes.push(shaped(drum.openHat, b, n, 94));
      else if (!dropHat) notes.push(shaped(drum.closedHat, b, n, shape[n % 4]));
      if (ride > 0 && n % ride === 0)
        notes.push(shaped(drum.ride, b, n, n % 4 === 0 ? 88 : 66));
      for (const [p, , v] of percussionAt(request, figureAt, b, n))
        notes.push(shaped(p, b, n, v));
      sortByPitchFrom(notes, first);
    }
  }
  return request.drumKick === false ? withoutKick(notes) : notes;
};
