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

/** A sound that a patch actually plays, i.e. any id but "auto". */
export type ConcreteSoundId = Exclude<SoundId, "auto">;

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
};

/** Whether a value is one of the nine sound ids: isSoundId("pad") is true. */
export function isSoundId(value: unknown): value is SoundId {
  return (soundIds as readonly unknown[]).includes(value);
}

/** The sound to play: resolveSound("auto", "acid") is "acid", resolveSound("pad", "acid") is "pad". */
export function resolveSound(sound: SoundId, part: PartId): ConcreteSoundId {
  return sound === "auto" ? autoSounds[part] : sound;
}
