import type { PartId } from "./parts";

/** Preview sound ids in menu order; "auto" follows the part. */
export const soundIds = [
  "auto",
  "supersaw",
  "hoover",
  "acid",
  "pluck",
  "stab",
  "pad",
  "rumble",
  "reese",
] as const;

/** One of the nine preview sound ids. */
export type SoundId = (typeof soundIds)[number];

/**
 * A sound that a patch actually plays: any id but "auto", or the drum kit, which only
 * the drum part plays and so is not offered in the menu.
 */
export type ConcreteSoundId = Exclude<SoundId, "auto"> | "kit";

/** Menu labels of the concrete sounds; the sound bar words "auto" itself. */
export const soundLabels: Readonly<Record<ConcreteSoundId, string>> = {
  supersaw: "Supersaw lead",
  hoover: "Hoover / rave",
  acid: "Acid 303",
  pluck: "Pluck",
  stab: "Chord stab",
  pad: "Pad",
  rumble: "Rumble bass",
  reese: "Reese bass",
  kit: "Drum kit",
};

/** The sound that "auto" stands for with each part. */
export const autoSounds: Readonly<Record<PartId, ConcreteSoundId>> = {
  lead: "supersaw",
  acid: "acid",
  arp: "pluck",
  bass: "rumble",
  offbass: "rumble",
  rumble: "rumble",
  reese: "reese",
  chords: "stab",
  stabs: "stab",
  drums: "kit",
};

/** Whether a value is one of the nine sound ids: isSoundId("pad") is true. */
export function isSoundId(value: unknown): value is SoundId {
  return (soundIds as readonly unknown[]).includes(value);
}

/** The sound to play: resolveSound("auto", "acid") is "acid", resolveSound("pad", "acid") is "pad", any sound with drums "kit". */
export function resolveSound(sound: SoundId, part: PartId): ConcreteSoundId {
  // Drums always play the kit: a drum map through a synth patch is not a preview of it.
  return sound === "auto" || part === "drums" ? autoSounds[part] : sound;
}
