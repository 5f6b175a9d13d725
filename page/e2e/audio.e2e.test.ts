import { describe, expect, it } from "vitest";
import type { ConcreteSoundId } from "../src/music/sounds";
import { offlineRendererPerFile } from "./offlinePage";
import { partForSound, render } from "./offline";

// Every patch rendered offline in Chromium through the preview's real output
// chain: one 2-bar pass at 142 BPM with the kick, plus the reverb's tail.

const offlinePage = offlineRendererPerFile();

describe("the preview's patches rendered offline", () => {
  it.each(Object.entries(partForSound))(
    "%s plays the %s pattern audibly, without NaN and within ±1 after the compressor",
    async (sound, part) => {
      const result = await render(offlinePage(), {
        sound: sound as ConcreteSoundId,
        part,
        bars: 2,
        bpm: 142,
        kick: true,
        seed: 5,
      });
      expect(result.notes).toBeGreaterThan(0);
      expect(result.nans).toBe(0);
      expect(result.outside).toBe(0);
      expect(result.peak).toBeGreaterThan(0.05);
      expect(result.rms).toBeGreaterThan(0.005);
    },
  );

  it("stays audible without the kick", async () => {
    const result = await render(offlinePage(), {
      sound: "pluck",
      part: "arp",
      bars: 2,
      bpm: 142,
      kick: false,
      seed: 5,
    });
    expect(result.nans).toBe(0);
    expect(result.peak).toBeGreaterThan(0.05);
  });
});
