import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { format } from "prettier";
import type { ConcreteSoundId } from "../src/music/sounds";
import { launchChromium, openOfflineRenderer } from "./browser";
import { pageDir } from "./build";
import { analyse, partForSound, stackOfFour } from "./offline";
import type { RenderRequest } from "./offlineRenderer";

// Reference measures of the preview's sound: every patch, the drum kit and a
// four-layer stack rendered offline from fixed seeds, with their levels, the level
// of each octave band and the times they strike. The noise of the reverb and of the
// drums is seeded too, so a render repeats to the sample and a change of a measure
// means a change of sound. `node e2e/reference.mjs` rewrites the fixture; do that
// only when a patch is meant to sound different.

/** Where the reference levels are kept. */
export const referencePath = join(
  pageDir,
  "e2e",
  "fixtures",
  "preview-reference.json",
);

/** One reference rendering and what it gave: levels in dB full scale, onsets in seconds. */
export interface ReferenceCase {
  name: string;
  request: RenderRequest;
  rmsDb: number;
  peakDb: number;
  /** The RMS of each octave band, 31.25 Hz to 16 kHz. */
  bandsDb: number[];
  onsets: number[];
}

const base = { bars: 4, bpm: 142, kick: true, seed: 7, noiseSeed: 3 };

/** The renderings the fixture holds: each patch with the part that suits it, and the stack. */
export const referenceRequests: readonly [string, RenderRequest][] = [
  ...Object.entries(partForSound).map(
    ([sound, part]): [string, RenderRequest] => [
      `${sound} (${part})`,
      { ...base, sound: sound as ConcreteSoundId, part },
    ],
  ),
  ["stack: arp bass chords lead", { ...base, ...stackOfFour }],
];

/** A level in dB full scale, to two decimals; silence is −120 dB, so that it stays a number. */
export function decibels(level: number): number {
  return Math.round(2000 * Math.log10(Math.max(level, 1e-6))) / 100;
}

/** A time in seconds, to a tenth of a millisecond. */
export function seconds(time: number): number {
  return Math.round(10_000 * time) / 10_000;
}

/** Renders every reference request in Chromium and writes the fixture. */
export async function main(): Promise<void> {
  const chromium = await launchChromium();
  try {
    const page = await openOfflineRenderer(chromium);
    const cases: ReferenceCase[] = [];
    for (const [name, request] of referenceRequests) {
      const result = await analyse(page, request);
      const stored: ReferenceCase = {
        name,
        request,
        rmsDb: decibels(result.rms),
        peakDb: decibels(result.peak),
        bandsDb: result.bands.map(decibels),
        onsets: result.onsets.map(seconds),
      };
      cases.push(stored);
      console.log(
        `${name.padEnd(28)} rms ${stored.rmsDb} dB  peak ${stored.peakDb} dB  bands ${stored.bandsDb.join(" ")}  ${stored.onsets.length} onsets`,
      );
    }
    // Written as the formatter leaves it, so formatting the page never changes it.
    const text = await format(JSON.stringify(cases), { parser: "json" });
    writeFileSync(referencePath, text);
  } finally {
    await chromium.close();
  }
}
