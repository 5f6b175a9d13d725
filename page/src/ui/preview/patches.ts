import type { ConcreteSoundId } from "../../music/sounds";
import {
  makeDrive,
  makeEnvelope,
  makeLfo,
  makeLowpass,
  makeOscillator,
  makePluckEnvelope,
  makeUnison,
} from "./blocks";
import { kit } from "./kit";
import type { Patch } from "./patch";

/** A big detuned lead: seven saws, gently filtered. */
const supersaw: Patch = {
  reverb: 0.35,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 0.4;
    const env = makeEnvelope(
      voice,
      start,
      duration,
      0.3 * velocity,
      0.008,
      0.2,
    );
    const filter = makeLowpass(voice, 7000, 0.4);
    makeUnison(
      voice,
      "sawtooth",
      frequency,
      start,
      stop,
      [-28, -17, -7, 0, 7, 17, 28],
      filter,
    );
    filter.connect(env);
    env.connect(voice.out);
  },
};

/** The rave hoover: saws an octave apart that swoop up into pitch, with vibrato. */
const hoover: Patch = {
  reverb: 0.3,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 0.4;
    const env = makeEnvelope(
      voice,
      start,
      duration,
      0.3 * velocity,
      0.01,
      0.25,
    );
    const filter = makeLowpass(voice, 2600, 2);
    const upper = makeUnison(
      voice,
      "sawtooth",
      frequency,
      start,
      stop,
      [-22, 0, 22],
      filter,
    );
    const lower = makeUnison(
      voice,
      "sawtooth",
      frequency / 2,
      start,
      stop,
      [0],
      filter,
    );
    const swoops: [OscillatorNode, number][] = [
      ...upper.map((osc): [OscillatorNode, number] => [osc, frequency]),
      ...lower.map((osc): [OscillatorNode, number] => [osc, frequency / 2]),
    ];
    for (const [osc, target] of swoops) {
      // The swoop is the hoover's signature: each saw starts well below its pitch.
      osc.frequency.cancelScheduledValues(start);
      osc.frequency.setValueAtTime(0.6 * target, start);
      osc.frequency.exponentialRampToValueAtTime(target, start + 0.09);
    }
    const oscillators = [...upper, ...lower];
    makeLfo(
      voice,
      5.5,
      14,
      start,
      stop,
      oscillators.map((osc) => osc.detune),
    );
    filter.connect(env);
    env.connect(voice.out);
  },
};

/** A 303-style line: one saw into a resonant, squelching filter and drive; accents bite harder. */
const acid: Patch = {
  reverb: 0.15,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 0.2;
    const accented = velocity > 0.8;
    const env = makeEnvelope(voice, start, duration, 0.3, 0.003, 0.04);
    const filter = makeLowpass(
      voice,
      350 + 3200 * velocity,
      accented ? 18 : 13,
    );
    filter.frequency.setValueAtTime(350 + 3200 * velocity, start);
    filter.frequency.setTargetAtTime(
      220,
      start + 0.005,
      accented ? 0.13 : 0.07,
    );
    const osc = makeOscillator(voice, "sawtooth", frequency, start, stop);
    const drive = makeDrive(voice);
    osc.connect(filter);
    filter.connect(drive);
    drive.connect(env);
    env.connect(voice.out);
  },
};

/** A short pluck: two saws with a fast-closing filter. */
const pluck: Patch = {
  reverb: 0.3,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 0.2;
    const env = makePluckEnvelope(voice, start, duration, 0.7 * velocity, 0.25);
    const filter = makeLowpass(voice, 5500, 1);
    filter.frequency.setValueAtTime(5500, start);
    filter.frequency.setTargetAtTime(350, start, 0.06);
    makeUnison(voice, "sawtooth", frequency, start, stop, [-9, 9], filter);
    filter.connect(env);
    env.connect(voice.out);
  },
};

/** A chord stab: three saws, a filter snapping shut a little slower than the pluck's. */
const stab: Patch = {
  reverb: 0.4,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 0.2;
    const env = makePluckEnvelope(voice, start, duration, 0.6 * velocity, 0.5);
    const filter = makeLowpass(voice, 6500, 1.5);
    filter.frequency.setValueAtTime(6500, start);
    filter.frequency.setTargetAtTime(700, start, 0.08);
    makeUnison(voice, "sawtooth", frequency, start, stop, [-15, 0, 15], filter);
    filter.connect(env);
    env.connect(voice.out);
  },
};

/** A slow pad: four saws, soft attack and long release, a slow drift in detune. */
const pad: Patch = {
  reverb: 0.5,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 1;
    const env = makeEnvelope(voice, start, duration, 0.3 * velocity, 0.35, 0.7);
    const filter = makeLowpass(voice, 1500, 0.7);
    const oscillators = makeUnison(
      voice,
      "sawtooth",
      frequency,
      start,
      stop,
      [-12, -5, 5, 12],
      filter,
    );
    makeLfo(
      voice,
      0.25,
      6,
      start,
      stop,
      oscillators.map((osc) => osc.detune),
    );
    filter.connect(env);
    env.connect(voice.out);
  },
};

/** The techno rumble: a clean sine body with a filtered, driven saw on top. */
const rumble: Patch = {
  reverb: 0.12,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 0.2;
    const env = makeEnvelope(
      voice,
      start,
      duration,
      0.5 * velocity,
      0.004,
      0.06,
    );
    const sine = makeOscillator(voice, "sine", frequency, start, stop);
    sine.connect(env);
    const saw = makeOscillator(voice, "sawtooth", frequency, start, stop);
    const filter = makeLowpass(voice, 380, 4);
    const drive = makeDrive(voice);
    const level = voice.ctx.createGain();
    level.gain.value = 0.35;
    saw.connect(filter);
    filter.connect(drive);
    drive.connect(level);
    level.connect(env);
    env.connect(voice.out);
  },
};

/** The reese: two detuned saws through a slowly wandering filter and drive, over a sine sub. */
const reese: Patch = {
  reverb: 0.08,
  play(voice, frequency, start, duration, velocity) {
    const stop = start + duration + 0.2;
    const env = makeEnvelope(
      voice,
      start,
      duration,
      0.4 * velocity,
      0.01,
      0.08,
    );
    const filter = makeLowpass(voice, 650, 1.2);
    const drive = makeDrive(voice);
    makeUnison(voice, "sawtooth", frequency, start, stop, [-14, 14], filter);
    filter.connect(drive);
    drive.connect(env);
    const sine = makeOscillator(voice, "sine", frequency, start, stop);
    sine.connect(env);
    makeLfo(voice, 0.4, 300, start, stop, [filter.frequency]);
    env.connect(voice.out);
  },
};

/** The preview sounds by id. */
export const patches: Readonly<Record<ConcreteSoundId, Patch>> = {
  supersaw,
  hoover,
  acid,
  pluck,
  stab,
  pad,
  rumble,
  reese,
  kit,
};
