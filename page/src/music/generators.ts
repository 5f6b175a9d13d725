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
import { octaveShifted, shapeOf } from "./generators/shaping";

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

/**
 * A melodic part's generator under the Register control: the same notes, whole octaves
 * up or down. Drums play lanes of the drum map, which have no register.
 */
function inRegister(generate: Generator): Generator {
  return (request, random) =>
    octaveShifted(generate(request, random), shapeOf(request).register);
}

/** The style generator of each part: generators.acid(request, random). */
export const generators: Readonly<Record<PartId, Generator>> = {
  lead: inRegister(generateLead),
  acid: inRegister(generateAcid),
  arp: inRegister(generateArp),
  bass: inRegister(generateBass),
  offbass: inRegister(generateOffbass),
  rumble: inRegister(generateRumble),
  reese: inRegister(generateReese),
  chords: inRegister(generateChords),
  stabs: inRegister(generateStabs),
  drums: generateDrums,
};
