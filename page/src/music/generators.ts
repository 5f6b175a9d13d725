import type { PartId } from "./parts";
import type { Generator } from "./generators/common";
import { generateLead } from "./generators/lead";
import { generateAcid } from "./generators/acid";
import { generateArp } from "./generators/arp";
import { generateBass } from "./generators/bass";
import { generateOffbass } from "./generators/offbass";
import { generateRumble } from "./generators/rumble";
import { generateReese } from "./generators/reese";
import { generateChords } from "./generators/chords";
import { generateStabs } from "./generators/stabs";
import { generateDrums } from "./generators/drums";

export type { Generator, GeneratorRequest } from "./generators/common";
export {
  generateLead,
  generateAcid,
  generateArp,
  generateBass,
  generateOffbass,
  generateRumble,
  generateReese,
  generateChords,
  generateStabs,
  generateDrums,
};

/** The style generator of each part: generators.acid(request, random). */
export const generators: Readonly<Record<PartId, Generator>> = {
  lead: generateLead,
  acid: generateAcid,
  arp: generateArp,
  bass: generateBass,
  offbass: generateOffbass,
  rumble: generateRumble,
  reese: generateReese,
  chords: generateChords,
  stabs: generateStabs,
  drums: generateDrums,
};
