import { describe, expect, it } from "vitest";
import type { LiveState } from "../bridge/api";
import {
  liveChannelChoices,
  liveIndicatorText,
  liveModeChoices,
  liveQuantiseChoices,
  quantiseApplies,
} from "./liveInput";

const idle: LiveState = {
  mode: "transpose",
  transposition: 0,
  held: 0,
  latched: false,
  sounding: false,
};

describe("the live-input indicator", () => {
  it.each<[Partial<LiveState>, string | null]>([
    [{ mode: "off" }, null],
    [{ mode: "off", held: 2, latched: true, sounding: true }, null],
    [{}, "Live: Transpose 0"],
    [{ transposition: 2, held: 1 }, "Live: Transpose +2 · 1 held"],
    [{ transposition: -5, held: 1 }, "Live: Transpose \u22125 · 1 held"],
    [{ transposition: 12, latched: true }, "Live: Transpose +12 · latched"],
    [{ transposition: 2.4 }, "Live: Transpose +2"],
    [{ transposition: -0.2 }, "Live: Transpose 0"],
    [{ mode: "trigger", sounding: true, held: 1 }, "Live: Trigger ▶ · 1 held"],
    [{ mode: "trigger" }, "Live: Trigger ■"],
    [
      { mode: "trigger", sounding: true, latched: true },
      "Live: Trigger ▶ · latched",
    ],
    [
      { mode: "trigger", latched: true, held: 3 },
      "Live: Trigger ■ · latched · 3 held",
    ],
    [{ mode: "trigger", transposition: 4 }, "Live: Trigger ■"],
  ])("shows %j as %j", (state, text) => {
    expect(liveIndicatorText({ ...idle, ...state })).toBe(text);
  });
});

describe("the live-input controls", () => {
  it("offer the modes, channels and quantise steps with their labels", () => {
    expect(liveModeChoices.map(({ value, label }) => [value, label])).toEqual([
      ["off", "Off"],
      ["transpose", "Transpose"],
      ["trigger", "Trigger"],
    ]);
    expect(liveQuantiseChoices).toEqual([
      { value: "off", label: "Off" },
      { value: "1/16", label: "1/16" },
      { value: "beat", label: "Beat" },
      { value: "bar", label: "Bar" },
    ]);
    expect(liveChannelChoices.map((c) => c.label).join(" ")).toBe(
      "Any 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
    );
    expect(liveChannelChoices.map((c) => c.value)).toEqual([
      0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
    ]);
  });

  it.each([
    ["off", false],
    ["transpose", false],
    ["trigger", true],
  ] as const)("quantise applies in mode %s: %s", (mode, applies) => {
    expect(quantiseApplies(mode)).toBe(applies);
  });
});
