import { describe, expect, it } from "vitest";
import { defaultLive, readLive, type LiveSettings } from "./live";

const defaults: LiveSettings = {
  mode: "off",
  through: false,
  channel: 0,
  quantise: "beat",
  latch: false,
};

describe("readLive", () => {
  it("starts from input ignored: mode off, any channel, on the beat", () => {
    expect(defaultLive).toEqual(defaults);
  });

  it.each<[string, unknown, LiveSettings]>([
    [
      "every member valid",
      {
        mode: "transpose",
        through: true,
        channel: 5,
        quantise: "bar",
        latch: true,
      },
      {
        mode: "transpose",
        through: true,
        channel: 5,
        quantise: "bar",
        latch: true,
      },
    ],
    [
      "trigger on channel 16 at once",
      { mode: "trigger", channel: 16, quantise: "off" },
      { ...defaults, mode: "trigger", channel: 16, quantise: "off" },
    ],
    [
      "a sixteenth's quantise and channel 1",
      { channel: 1, quantise: "1/16" },
      { ...defaults, channel: 1, quantise: "1/16" },
    ],
    [
      "every member bad",
      {
        mode: "Transpose",
        through: "yes",
        channel: 17,
        quantise: 0.25,
        latch: 1,
      },
      defaults,
    ],
    [
      "channel -1",
      { channel: -1, mode: "trigger" },
      { ...defaults, mode: "trigger" },
    ],
    ["channel 2.5", { channel: 2.5 }, defaults],
    ['channel "3"', { channel: "3" }, defaults],
    ["channel NaN", { channel: NaN }, defaults],
    ["mode null and quantise 16", { mode: null, quantise: 16 }, defaults],
    ['quantise "Beat"', { quantise: "Beat", latch: "true" }, defaults],
    ["an empty object", {}, defaults],
    ["a text", "transpose", defaults],
    ["a number", 3, defaults],
    ["null", null, defaults],
    ["undefined", undefined, defaults],
    ["a list", ["transpose", true, 5], defaults],
  ])("reads %s", (_, value, expected) => {
    expect(readLive(value)).toEqual(expected);
  });

  it("keeps no member it does not know", () => {
    expect(Object.keys(readLive({ mode: "trigger", speed: 2 }))).toEqual([
      "mode",
      "through",
      "channel",
      "quantise",
      "latch",
    ]);
  });
});
