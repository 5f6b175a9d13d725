import type { ConcreteSoundId } from "../../music/sounds";
import { kit } from "./kit";
import type { Patch } from "./patch";
import { synthPatch } from "./synth";

/** The preview sounds by id: the kit, and the others as numbers that `synthPatch` plays. */
export const patches: Readonly<Record<ConcreteSoundId, Patch>> = {
  // A big detuned lead: seven saws, gently filtered.
  supersaw: synthPatch({
    reverb: 0.35,
    tail: 0.4,
    peak: 0.3,
    attack: 0.008,
    release: 0.2,
    detunes: [-28, -17, -7, 0, 7, 17, 28],
    cutoff: 7000,
    q: 0.4,
  }),
  // The rave hoover: saws an octave apart that swoop up into pitch, with vibrato.
  hoover: synthPatch({
    reverb: 0.3,
    tail: 0.4,
    peak: 0.3,
    attack: 0.01,
    release: 0.25,
    detunes: [-22, 0, 22],
    lower: [0],
    cutoff: 2600,
    q: 2,
    swoop: { from: 0.6, time: 0.09 },
    lfo: { rate: 5.5, depth: 14, target: "detune" },
  }),
  // A 303-style line: one saw into a resonant, squelching filter and drive; accents bite harder.
  acid: synthPatch({
    reverb: 0.15,
    tail: 0.2,
    peak: 0.3,
    attack: 0.003,
    release: 0.04,
    detunes: [0],
    cutoff: 350,
    q: 13,
    sweep: { to: 220, time: 0.07, delay: 0.005 },
    drive: true,
    velocityToFilter: { cutoff: 3200, accentQ: 18, accentTime: 0.13 },
  }),
  // A short pluck: two saws with a fast-closing filter.
  pluck: synthPatch({
    reverb: 0.3,
    tail: 0.2,
    peak: 0.7,
    decay: 0.25,
    detunes: [-9, 9],
    cutoff: 5500,
    q: 1,
    sweep: { to: 350, time: 0.06 },
  }),
  // A chord stab: three saws, a filter snapping shut a little slower than the pluck's.
  stab: synthPatch({
    reverb: 0.4,
    tail: 0.2,
    peak: 0.6,
    decay: 0.5,
    detunes: [-15, 0, 15],
    cutoff: 6500,
    q: 1.5,
    sweep: { to: 700, time: 0.08 },
  }),
  // A slow pad: four saws, soft attack and long release, a slow drift in detune.
  pad: synthPatch({
    reverb: 0.5,
    tail: 1,
    peak: 0.3,
    attack: 0.35,
    release: 0.7,
    detunes: [-12, -5, 5, 12],
    cutoff: 1500,
    q: 0.7,
    lfo: { rate: 0.25, depth: 6, target: "detune" },
  }),
  // The techno rumble: a clean sine body with a filtered, driven saw on top.
  rumble: synthPatch({
    reverb: 0.12,
    tail: 0.2,
    peak: 0.5,
    attack: 0.004,
    release: 0.06,
    detunes: [0],
    cutoff: 380,
    q: 4,
    drive: true,
    level: 0.35,
    sub: true,
  }),
  // The reese: two detuned saws through a slowly wandering filter and drive, over a sine sub.
  reese: synthPatch({
    reverb: 0.08,
    tail: 0.2,
    peak: 0.4,
    attack: 0.01,
    release: 0.08,
    detunes: [-14, 14],
    cutoff: 650,
    q: 1.2,
    drive: true,
    sub: true,
    lfo: { rate: 0.4, depth: 300, target: "cutoff" },
  }),
  kit,
};
