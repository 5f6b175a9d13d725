import type { Note } from "../notes";
import { chance, pick } from "../random";
import { drum, drumHit, withoutKick } from "../drums";
import { isFillBar, sixteenth, type Generator } from "./common";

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

/**
 * Techno drums on the General MIDI map, every hit a sixteenth long: four-on-the-floor
 * kick (a fill bar varies its last beat and keeps the beat), claps on 2 and 4 with an
 * occasional ghost, open hats on the offbeats, a closed-hat sixteenth line in an accent
 * shape with some sixteenths left out, a ride in eighths or sixteenths in some patterns,
 * and a percussion figure on rim, shaker and tom. Key, scale and progression play no
 * part; `drumKick: false` leaves the kick out after every draw, so the other lanes are
 * the same with or without it.
 */
export const generateDrums: Generator = (request, random = Math.random) => {
  const shape = pick(random, hatShapes);
  const ride = chance(random, 0.35) ? pick(random, [2, 1]) : 0;
  const figure = pick(random, percussionFigures);

  // The figure's hits by sixteenth, so each sixteenth's hits are made together and
  // come out in start-then-pitch order without sorting the whole pattern.
  const figureAt: FigureHit[][] = Array.from({ length: 16 }, () => []);
  for (const figureHit of figure) figureAt[figureHit[1]].push(figureHit);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const kicks = isFillBar(b, request.bars)
      ? [0, 4, 8, ...pick(random, kickFills)]
      : [0, 4, 8, 12];
    const ghost = chance(random, 0.3) ? pick(random, ghostClapPlaces) : -1;
    for (let n = 0; n < 16; n++) {
      const dropHat = chance(random, 0.12);
      const step: Note[] = [];
      if (kicks.includes(n)) step.push(hit(drum.kick, b, n, n % 4 ? 96 : 120));
      if (n === 4 || n === 12) step.push(hit(drum.clap, b, n, 110));
      if (n === ghost) step.push(hit(drum.clap, b, n, 46));
      if (n % 4 === 2) step.push(hit(drum.openHat, b, n, 94));
      else if (!dropHat) step.push(hit(drum.closedHat, b, n, shape[n % 4]));
      if (ride > 0 && n % ride === 0)
        step.push(hit(drum.ride, b, n, n % 4 === 0 ? 88 : 66));
      for (const [p, , v] of figureAt[n]) step.push(hit(p, b, n, v));
      if (step.length > 1) step.sort((a, c) => a.p - c.p);
      notes.push(...step);
    }
  }
  return request.drumKick === false ? withoutKick(notes) : notes;
};
