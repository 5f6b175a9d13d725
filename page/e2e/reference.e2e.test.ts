import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { offlineRendererPerFile } from "./offlinePage";
import { render } from "./offline";
import {
  decibels,
  referencePath,
  referenceRequests,
  type ReferenceCase,
} from "./referenceLevels";

// The preview must keep its sound while its scheduling changes: each patch, the kit
// and a four-layer stack, rendered offline from fixed seeds, must give the levels
// stored in e2e/fixtures/preview-reference.json (written by `node e2e/reference.mjs`)
// within 0.5 dB of RMS and 1 dB of peak.

const reference = JSON.parse(
  readFileSync(referencePath, "utf8"),
) as ReferenceCase[];

const offlinePage = offlineRendererPerFile();

describe("the preview's sound against its reference renders", () => {
  it("holds a reference for every case, made from the same requests", () => {
    expect(reference.map((c) => [c.name, c.request])).toEqual(
      referenceRequests,
    );
  });

  it.each(reference.map((c) => [c.name, c] as const))(
    "%s renders within 0.5 dB RMS and 1 dB peak of its reference",
    async (_name, stored) => {
      const result = await render(offlinePage(), stored.request);
      expect(result.nans).toBe(0);
      expect(Math.abs(decibels(result.rms) - stored.rmsDb)).toBeLessThanOrEqual(
        0.5,
      );
      expect(
        Math.abs(decibels(result.peak) - stored.peakDb),
      ).toBeLessThanOrEqual(1);
    },
  );
});
