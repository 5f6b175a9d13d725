import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { format } from "prettier";
import type { ConcreteSoundId } from "../src/music/sounds";
import { launchChromium, openOfflineRenderer } from "./browser";
import { pageDir } from "./build";
import { partForSound, render, stackOfFour } from "./offline";
import type { RenderRequest } from "./offlineRenderer";

// Reference levels of the preview's sound: every patch, the drum kit and a
// four-layer stack rendered offline from fixed seeds. The noise of the reverb and
// of the drums is seeded too, so a render repeats to the sample and a change of
// level means a change of sound. `node e2e/reference.mjs` rewrites the fixture;
// do that only when a patch is meant to sound different.

/** Where the reference levels are kept. */
export const referencePath = join(
  pageDir,
  "e2e",
  "fixtures",
  "preview-reference.json",
);

/** One reference rendering and the levels it gave, in dB full scale. */
export interface ReferenceCase {
  name: string;
  request: RenderRequest;
  rmsDb: number;
  peakDb: number;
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

/** A level in dB full scale, to two decimals. */
export function decibels(level: number): number {
  return Math.round(2000 * Math.log10(level)) / 100;
}

/** Renders every reference request in Chromium and writes the fixture. */
export async function main(): Promise<void> {
  const chromium = await launchChromium();
  try {
    const page = await openOfflineRenderer(chromium);
    const cases: ReferenceCase[] = [];
    for (const [name, request] of referenceRequests) {
      const result = await render(page, request);
      cases.push({
        name,
        request,
        rmsDb: decibels(result.rms),
        peakDb: decibels(result.peak),
      });
      console.log(
        `${name.padEnd(28)} rms ${cases.at(-1)?.rmsDb} dB  peak ${cases.at(-1)?.peakDb} dB`,
      );
    }
    // Written as the formatter leaves it, so formatting the page never changes it.
    const text = await format(JSON.stringify(cases), { parser: "json" });
    writeFileSync(referencePath, text);
  } finally {
    await chromium.close();
  }
}
