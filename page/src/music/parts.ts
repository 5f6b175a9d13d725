import type { Progression } from "./progressions";
import type { ScaleId } from "./scales";
import type { Shape } from "./shape";

/** Part ids in menu order. */
export const partIds = [
  "lead",
  "acid",
  "arp",
  "bass",
  "offbass",
  "rumble",
  "reese",
  "chords",
  "stabs",
  "drums",
] as const;

/** One of the ten part ids. */
export type PartId = (typeof partIds)[number];

/** Menu labels of the parts. */
export const partLabels: Readonly<Record<PartId, string>> = {
  lead: "Drop lead",
  acid: "Acid line",
  arp: "Arp / pluck",
  bass: "Rolling bass (16ths)",
  offbass: "Offbeat bass",
  rumble: "Techno rumble",
  reese: "Reese bass",
  chords: "Breakdown chords",
  stabs: "Chord stabs",
  drums: "Techno drums",
};

/** Menu group names in the order the groups appear. */
export const partGroupNames = [
  "Leads & melodies",
  "Basslines (around the kick)",
  "Chords",
  "Drums",
] as const;

/** One of the four menu group names. */
export type PartGroupName = (typeof partGroupNames)[number];

/** The menu group each part is listed under. */
export const partGroups: Readonly<Record<PartId, PartGroupName>> = {
  lead: "Leads & melodies",
  acid: "Leads & melodies",
  arp: "Leads & melodies",
  bass: "Basslines (around the kick)",
  offbass: "Basslines (around the kick)",
  rumble: "Basslines (around the kick)",
  reese: "Basslines (around the kick)",
  chords: "Chords",
  stabs: "Chords",
  drums: "Drums",
};

/** The parts that play pitches in a key; drums play a drum map instead. */
export const melodicPartIds: readonly PartId[] = partIds.filter(
  (part) => part !== "drums",
);

/** Whether a part plays the drum map, so key, scale and key forcing do not apply. */
export function isDrumPart(part: PartId): boolean {
  return part === "drums";
}

/** Pattern lengths in bars that the page offers. */
export const barChoices = [2, 4, 8, 16] as const;

/** Whether a value is one of the ten part ids: isPartId("acid") is true. */
export function isPartId(value: unknown): value is PartId {
  return (partIds as readonly unknown[]).includes(value);
}

/** Whether a value is one of the offered bar counts (the number itself, not a text): isBarChoice(8) is true. */
export function isBarChoice(
  value: unknown,
): value is (typeof barChoices)[number] {
  return (barChoices as readonly unknown[]).includes(value);
}

/**
 * What the page asks a generator for; generators read only root, scale, bars,
 * progression, shape and seed. A progression makes the part follow those chords (a layer of a stack);
 * without one each generator behaves as on its own and draws its chords itself.
 */
export interface GenerationRequest {
  part: PartId;
  root: number;
  scale: ScaleId;
  bars: number;
  bpm: number;
  idea: string;
  snap: boolean;
  progression?: Progression;
  /** Drums only: false leaves the kick lane out ("Drums without kick"); absent means true. */
  drumKick?: boolean;
  /** The Shape controls; absent means the default shape, which gives the original notes. */
  shape?: Shape;
  /** The seed the notes are drawn from; the Shape controls' own choices hash it. */
  seed?: number;
}
