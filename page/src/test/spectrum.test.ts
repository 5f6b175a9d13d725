import { describe, expect, it } from "vitest";
import {
  octaveBandLevels,
  octaveCentres,
  onsetFrame,
  onsetTimes,
  powerSpectrum,
} from "./spectrum";

const rate = 44100;

function sine(hz: number, amplitude: number, length: number): Float32Array {
  return Float32Array.from(
    { length },
    (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / rate),
  );
}

const meanSquare = (channels: Float32Array[]) =>
  channels.reduce((sum, c) => sum + c.reduce((s, x) => s + x * x, 0), 0) /
  channels.reduce((sum, c) => sum + c.length, 0);

describe("powerSpectrum", () => {
  it("puts a cosine of whole cycles in its bin alone, (n / 2)² strong", () => {
    const input = Array.from({ length: 64 }, (_, i) =>
      Math.cos((2 * Math.PI * 8 * i) / 64),
    );
    const power = powerSpectrum(input);
    expect(power).toHaveLength(33);
    expect(power[8]).toBeCloseTo(1024, 9);
    power.forEach((p, k) => {
      if (k !== 8) expect(p).toBeCloseTo(0, 9);
    });
  });

  it("zero-pads to the next power of two", () => {
    expect(powerSpectrum(new Float32Array(48).fill(1))).toHaveLength(33);
    expect(powerSpectrum([1])).toEqual(Float64Array.from([1]));
  });
});

describe("octaveBandLevels", () => {
  it("gives each sine's level to its octave, and the bands add up to the mean square", () => {
    const channels = [sine(1000, 1, rate), sine(100, 0.5, rate)];
    const bands = octaveBandLevels(channels, rate);
    expect(bands).toHaveLength(octaveCentres.length);
    const squares = bands.map((b) => b * b);
    expect(squares.reduce((a, b) => a + b)).toBeCloseTo(
      meanSquare(channels),
      9,
    );
    // Each sine is half of all samples, so its band holds half its mean square,
    // 1 / 4 and 1 / 16, but for the little the cut-off ends spill into other bands.
    for (const [band, share] of [
      [5, squares[5] / 0.25],
      [2, squares[2] / 0.0625],
    ]) {
      expect(share, `band ${band}`).toBeGreaterThan(0.99);
      expect(share, `band ${band}`).toBeLessThanOrEqual(1);
    }
  });

  it("gives what lies below the lowest band to it and Nyquist to the highest", () => {
    const constant = new Float32Array(1024).fill(0.5);
    expect(octaveBandLevels([constant], rate)[0]).toBeCloseTo(0.5, 9);
    const alternating = Float32Array.from({ length: 1024 }, (_, i) =>
      i % 2 === 0 ? 0.5 : -0.5,
    );
    expect(octaveBandLevels([alternating], rate)[9]).toBeCloseTo(0.5, 9);
  });

  it("is silent for silence", () => {
    expect(octaveBandLevels([new Float32Array(100)], rate)).toEqual(
      octaveCentres.map(() => 0),
    );
  });
});

describe("onsetTimes", () => {
  // Bursts of a 440 Hz sine, each [start s, amplitude, length s], over a steady floor.
  function bursts(
    hits: readonly [number, number, number][],
    floor = 0,
  ): Float32Array {
    const out = sine(220, floor, rate);
    for (const [start, amplitude, length] of hits) {
      const from = Math.round(start * rate);
      const burst = sine(440, amplitude, Math.round(length * rate));
      burst.forEach((x, i) => (out[from + i] += x));
    }
    return out;
  }
  const frameTime = (t: number) =>
    (Math.floor((t * rate) / onsetFrame) * onsetFrame) / rate;

  it.each([
    [
      "two hits apart",
      bursts([
        [0.1, 0.5, 0.05],
        [0.4, 0.5, 0.05],
      ]),
      [0.1, 0.4],
    ],
    ["a hit over a quiet floor", bursts([[0.2, 0.5, 0.1]], 0.05), [0, 0.2]],
    [
      "a hit within 50 ms of the last is the same note's",
      bursts([
        [0.1, 0.1, 0.02],
        [0.13, 0.5, 0.05],
      ]),
      [0.1],
    ],
    [
      "a rise of less than 3 dB is no strike",
      bursts([[0.2, 0.1, 0.1]], 0.5),
      [0],
    ],
    ["a hit below −50 dB is no strike", bursts([[0.2, 0.003, 0.1]]), []],
  ] as const)("%s", (_name, signal, expected) => {
    expect(onsetTimes([signal], rate)).toEqual(expected.map(frameTime));
  });

  it("takes every channel: a hit on one is a strike", () => {
    expect(onsetTimes([bursts([]), bursts([[0.3, 0.5, 0.05]])], rate)).toEqual([
      frameTime(0.3),
    ]);
  });
});
