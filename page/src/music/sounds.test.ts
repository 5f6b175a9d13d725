import { describe, expect, it } from "vitest";
import { partIds } from "./parts";
import { isSoundId, resolveSound, soundIds, soundLabels } from "./sounds";

describe("resolveSound", () => {
  it.each([
    ["auto", "lead", "supersaw"],
    ["auto", "acid", "acid"],
    ["auto", "arp", "pluck"],
    ["auto", "offbass", "rumble"],
    ["auto", "reese", "reese"],
    ["auto", "stabs", "stab"],
    ["pad", "acid", "pad"],
    ["hoover", "chords", "hoover"],
    ["auto", "drums", "kit"],
    ["pad", "drums", "kit"],
  ] as const)("plays %s for %s as %s", (sound, part, played) => {
    expect(resolveSound(sound, part)).toBe(played);
  });

  it("always resolves to a sound with a patch label", () => {
    for (const sound of soundIds)
      for (const part of partIds)
        expect(soundLabels[resolveSound(sound, part)]).toBeTruthy();
  });
});

describe("isSoundId", () => {
  it.each([
    ["auto", true],
    ["reese", true],
    ["Reese", false],
    ["saw", false],
    [undefined, false],
  ])("%j is %s", (value, expected) => {
    expect(isSoundId(value)).toBe(expected);
  });
});
