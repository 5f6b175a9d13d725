import { describe, expect, it } from "vitest";
import type { Shape } from "../music/shape";
import { shapeWords } from "./shapeWords";

const middle: Shape = {
  density: 0.5,
  complexity: 0.5,
  register: 0,
  gate: 0.5,
  accent: 0.5,
};

describe("shapeWords", () => {
  it.each<[Partial<Shape>, string]>([
    [{}, ""],
    [{ density: 0.41, complexity: 0.59, gate: 0.45, accent: 0.55 }, ""],
    [{ density: 0.6 }, "dense"],
    [{ density: 0.4 }, "sparse"],
    [{ density: 0.9 }, "very dense"],
    [{ density: 0.1 }, "very sparse"],
    [{ density: 1 }, "very dense"],
    [{ density: 0 }, "very sparse"],
    [{ complexity: 0.75 }, "syncopated and varied"],
    [{ complexity: 0.25 }, "simple and on the beat"],
    [{ complexity: 0 }, "very simple and on the beat"],
    [{ register: 1 }, "one octave up"],
    [{ register: -1 }, "one octave down"],
    [{ register: 2 }, "two octaves up"],
    [{ register: -2 }, "two octaves down"],
    [{ gate: 0.8 }, "legato"],
    [{ gate: 0.3 }, "staccato"],
    [{ gate: 0.05 }, "very staccato"],
    [{ accent: 0.7 }, "strong accents"],
    [{ accent: 0.2 }, "even velocities"],
    [{ accent: 0.95 }, "very strong accents"],
    [
      { density: 0.8, complexity: 0.8, register: 1, gate: 0.8, accent: 0.8 },
      "dense, syncopated and varied, one octave up, legato, strong accents",
    ],
    [
      { density: 0.05, complexity: 0.5, register: -2, gate: 1, accent: 0.3 },
      "very sparse, two octaves down, very legato, even velocities",
    ],
  ])("names %j as %j", (controls, words) => {
    expect(shapeWords({ ...middle, ...controls })).toBe(words);
  });
});
