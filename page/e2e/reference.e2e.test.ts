import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { octaveCentres, onsetFrame } from "../src/test/spectrum";
import { offlineRendererPerFile } from "./offlinePage";
import { analyse } from "./offline";
import {
  decibels,
  referencePath,
  referenceRequests,
  type ReferenceCase,
} from "./referenceLevels";

// The preview must keep its sound while its code changes: each patch, the kit and a
// four-layer stack, rendered offline from fixed seeds, must give the measures stored
// in e2e/fixtures/preview-reference.json (written by `node e2e/reference.mjs`).
// The renders repeat to the sample, so the tolerances only absorb rounding:
// - RMS within 0.5 dB and peak within 1 dB;
// - each octave band's RMS within 0.05 dB (five times the fixture's rounding): a
//   lowpass moved from 7 to 6.5 kHz, unison detunes of ±28 cents widened to ±30, a
//   filter sweep 0.06 → 0.065 s, a pluck decay 0.5 → 0.45 s or a pad attack
//   0.35 → 0.3 s each move a band of their render by 0.14 dB or more;
// - the same onsets, each within one analysis frame (256 samples, 5.8 ms).

const bandToleranceDb = 0.05;
const onsetTolerance = onsetFrame / 44100;

const reference = JSON.parse(
  readFileSync(referencePath, "utf8"),
) as ReferenceCase[];

const offlinePage = offlineRendererPerFile();

// Each measured value beside its stored one, where they differ by more than the tolerance.
function departures(
  measured: readonly number[],
  stored: readonly number[],
  tolerance: number,
  label: (i: number) => string,
): string[] {
  return measured.flatMap((value, i) =>
    Math.abs(value - stored[i]) > tolerance
      ? [`${label(i)}: ${value}, stored ${stored[i]}`]
      : [],
  );
}

describe("the preview's sound against its reference renders", () => {
  it("holds a reference for every case, made from the same requests", () => {
    expect(reference.map((c) => [c.name, c.request])).toEqual(
      referenceRequests,
    );
  });

  it.each(reference.map((c) => [c.name, c] as const))(
    "%s renders with the levels, octave bands and onsets of its reference",
    async (_name, stored) => {
      const result = await analyse(offlinePage(), stored.request);
      expect(result.nans).toBe(0);
      expect(Math.abs(decibels(result.rms) - stored.rmsDb)).toBeLessThanOrEqual(
        0.5,
      );
      expect(
        Math.abs(decibels(result.peak) - stored.peakDb),
      ).toBeLessThanOrEqual(1);
      expect(
        departures(
          result.bands.map(decibels),
          stored.bandsDb,
          bandToleranceDb,
          (i) => `${octaveCentres[i]} Hz band, dB`,
        ),
      ).toEqual([]);
      expect(result.onsets).toHaveLength(stored.onsets.length);
      expect(
        departures(
          result.onsets,
          stored.onsets,
          onsetTolerance,
          (i) => `onset ${i}, s`,
        ),
      ).toEqual([]);
    },
  );
});
