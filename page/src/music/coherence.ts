import { chordFit, type ChordFit } from "./chords";
import { cleanNotes } from "./cleanNotes";
import { generators } from "./generators";
import { barChoices, melodicPartIds, type PartId } from "./parts";
import { drawProgression } from "./progressions";
import type { Random } from "./random";
import { scaleIds, snapToScale, type ScaleId } from "./scales";

// How well parts fit each other's chords, measured rather than asserted by construction.
// For every seed, key and scale a stack draws its progression once; each part is then
// made twice from the same random stream: as a layer of that stack (it is given the
// progression) and as a part made on its own (today's single part, which draws its own
// chords or none). Both are measured against the stack's progression, the chords the
// other layers play: of the notes that start on an eighth-note line, the share that are
// tones of their bar's chord. Bars cycle through 2, 4, 8 and 16 with the seed.

/** Both measures of one part, or of all parts together. */
export interface Coherence {
  stack: ChordFit;
  alone: ChordFit;
}

/** The share of chord tones in a fit, 0..1; 1 when no note was on an eighth line. */
export function chordToneShare(fit: ChordFit): number {
  return fit.onEighths === 0 ? 1 : fit.chordTones / fit.onEighths;
}

function add(a: ChordFit, b: ChordFit): ChordFit {
  return {
    onEighths: a.onEighths + b.onEighths,
    chordTones: a.chordTones + b.chordTones,
  };
}

// As the page finishes a pattern with key forcing on, its default.
function made(
  part: PartId,
  request: { root: number; scale: ScaleId; bars: number },
  progression: readonly [number, number, number, number] | undefined,
  random: Random,
) {
  const notes = generators[part]({ ...request, progression }, random).map(
    (note) => ({ ...note, p: snapToScale(request, note.p) }),
  );
  return cleanNotes(notes, request.bars * 4);
}

/** The measures per part and in total over `seeds` seeds × 12 keys × 4 scales; `randomFor` makes a seeded source. */
export function measureCoherence(
  seeds: number,
  randomFor: (seed: number) => Random,
): { parts: Record<PartId, Coherence>; total: Coherence } {
  const empty = { onEighths: 0, chordTones: 0 };
  const parts = Object.fromEntries(
    melodicPartIds.map((part) => [part, { stack: empty, alone: empty }]),
  ) as Record<PartId, Coherence>;
  for (let seed = 0; seed < seeds; seed++) {
    const random = randomFor(seed);
    const bars = barChoices[seed % barChoices.length];
    for (let root = 0; root < 12; root++) {
      for (const scale of scaleIds) {
        const request = { root, scale, bars };
        const progression = drawProgression(request, random);
        for (const part of melodicPartIds) {
          const inStack = made(part, request, progression, random);
          const alone = made(part, request, undefined, random);
          parts[part] = {
            stack: add(
              parts[part].stack,
              chordFit(request, progression, inStack),
            ),
            alone: add(
              parts[part].alone,
              chordFit(request, progression, alone),
            ),
          };
        }
      }
    }
  }
  const total = Object.values(parts).reduce((sum, part) => ({
    stack: add(sum.stack, part.stack),
    alone: add(sum.alone, part.alone),
  }));
  return { parts, total };
}
