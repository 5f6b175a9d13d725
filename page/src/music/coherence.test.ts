import { describe, expect, it } from "vitest";
import { chordToneShare, measureCoherence } from "./coherence";
import { melodicPartIds } from "./parts";
import { mulberry32 } from "../test/random";

describe("musical coherence of a stack", () => {
  // 6 seeds × 12 keys × 4 scales × 9 parts, each made in the stack and on its own.
  const { parts, total } = measureCoherence(6, mulberry32);

  it.each(melodicPartIds)(
    "puts at least 85 %% of the %s's eighth-line notes on its bar's chord",
    (part) => {
      expect(parts[part].stack.onEighths).toBeGreaterThan(100);
      expect(chordToneShare(parts[part].stack)).toBeGreaterThanOrEqual(0.85);
    },
  );

  it("fits the chords far better than parts made on their own", () => {
    const stack = chordToneShare(total.stack);
    const alone = chordToneShare(total.alone);
    expect(stack).toBeGreaterThanOrEqual(0.95);
    expect(alone).toBeLessThan(0.8);
    for (const part of melodicPartIds)
      expect(chordToneShare(parts[part].stack)).toBeGreaterThan(
        chordToneShare(parts[part].alone),
      );
  });
});
