import { drum } from "../../music/drums";
import { makeFilter, playKick, type VoiceContext } from "./blocks";
import type { Patch } from "./patch";

// The preview's drum kit, all synthesized: noise and oscillators shaped by filters
// and envelopes, no samples, so the single HTML stays small.

/** One drum voice: schedules a hit at `start` into the voice's output, velocity 0..1. */
export type DrumVoice = (
  voice: VoiceContext,
  start: number,
  velocity: number,
) => void;

const noiseBuffers = new WeakMap<BaseAudioContext, AudioBuffer>();

// One second of white noise per context, reused by every noise-based hit.
function noiseBuffer(ctx: BaseAudioContext): AudioBuffer {
  let buffer = noiseBuffers.get(ctx);
  if (buffer === undefined) {
    buffer = ctx.createBuffer(1, ctx.sampleRate, ctx.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; i++) data[i] = Math.random() * 2 - 1;
    noiseBuffers.set(ctx, buffer);
  }
  return buffer;
}

function noise(voice: VoiceContext, start: number, length: number) {
  const source = voice.ctx.createBufferSource();
  source.buffer = noiseBuffer(voice.ctx);
  source.start(start);
  source.stop(start + Math.min(length, 1));
  voice.track(source);
  return source;
}

// A gain that strikes to `peak` in 1 ms and decays with time constant decay / 4.
function strike(
  voice: VoiceContext,
  start: number,
  peak: number,
  decay: number,
): GainNode {
  const env = voice.ctx.createGain();
  env.gain.setValueAtTime(0, start);
  env.gain.linearRampToValueAtTime(peak, start + 0.001);
  env.gain.setTargetAtTime(0, start + 0.001, decay / 4);
  return env;
}

// Six detuned square waves at the inharmonic ratios of a cymbal: the metallic part of hats and ride.
const metalRatios = [2, 3, 4.16, 5.43, 6.79, 8.21];

function metal(
  voice: VoiceContext,
  start: number,
  length: number,
  into: AudioNode,
) {
  const level = voice.ctx.createGain();
  level.gain.value = 1 / metalRatios.length;
  level.connect(into);
  for (const ratio of metalRatios) {
    const osc = voice.ctx.createOscillator();
    osc.type = "square";
    osc.frequency.value = 40 * ratio * 4;
    osc.connect(level);
    osc.start(start);
    osc.stop(start + length);
    voice.track(osc);
  }
}

function hat(decay: number): DrumVoice {
  return (voice, start, velocity) => {
    const high = makeFilter(voice, "highpass", 7000, 0.9);
    const env = strike(voice, start, 0.35 * velocity, decay);
    noise(voice, start, decay * 1.5).connect(high);
    metal(voice, start, decay * 1.5, high);
    high.connect(env);
    env.connect(voice.out);
  };
}

const kick: DrumVoice = (voice, start, velocity) => {
  const level = voice.ctx.createGain();
  level.gain.value = velocity;
  level.connect(voice.out);
  playKick(voice.ctx, level, start, voice.track);
};

// Three fast bursts 10 ms apart, then a longer tail, all band-passed around 1.2 kHz.
const clap: DrumVoice = (voice, start, velocity) => {
  const band = makeFilter(voice, "bandpass", 1200, 1.2);
  band.connect(voice.out);
  for (const [offset, decay] of [
    [0, 0.012],
    [0.01, 0.012],
    [0.02, 0.012],
    [0.03, 0.2],
  ]) {
    const env = strike(voice, start + offset, 0.9 * velocity, decay);
    noise(voice, start + offset, decay * 1.5).connect(env);
    env.connect(band);
  }
};

const ride: DrumVoice = (voice, start, velocity) => {
  const high = makeFilter(voice, "highpass", 5000, 0.7);
  const env = strike(voice, start, 0.3 * velocity, 1.4);
  metal(voice, start, 2, high);
  high.connect(env);
  env.connect(voice.out);
};

const rim: DrumVoice = (voice, start, velocity) => {
  const band = makeFilter(voice, "bandpass", 1700, 3);
  const env = strike(voice, start, 0.8 * velocity, 0.03);
  const osc = voice.ctx.createOscillator();
  osc.type = "triangle";
  osc.frequency.value = 1700;
  osc.start(start);
  osc.stop(start + 0.06);
  voice.track(osc);
  osc.connect(band);
  band.connect(env);
  env.connect(voice.out);
};

const shaker: DrumVoice = (voice, start, velocity) => {
  const band = makeFilter(voice, "bandpass", 6000, 1.5);
  const env = strike(voice, start, 0.5 * velocity, 0.07);
  noise(voice, start, 0.1).connect(band);
  band.connect(env);
  env.connect(voice.out);
};

// A low tom: a sine dropping from 150 to 90 Hz.
const tom: DrumVoice = (voice, start, velocity) => {
  const env = strike(voice, start, 0.6 * velocity, 0.35);
  const osc = voice.ctx.createOscillator();
  osc.type = "sine";
  osc.frequency.setValueAtTime(150, start);
  osc.frequency.exponentialRampToValueAtTime(90, start + 0.2);
  osc.start(start);
  osc.stop(start + 0.5);
  voice.track(osc);
  osc.connect(env);
  env.connect(voice.out);
};

/** The kit's voice for each lane note. */
export const drumVoices: Readonly<Record<number, DrumVoice>> = {
  [drum.kick]: kick,
  [drum.rim]: rim,
  [drum.clap]: clap,
  [drum.closedHat]: hat(0.06),
  [drum.openHat]: hat(0.35),
  [drum.ride]: ride,
  [drum.shaker]: shaker,
  [drum.tom]: tom,
};

/** The MIDI note a preview frequency stands for: noteOfFrequency(440) is 69. */
export function noteOfFrequency(frequency: number): number {
  return Math.round(69 + 12 * Math.log2(frequency / 440));
}

/** The drum kit as a patch: each note plays its lane's voice; notes off the map are silent. */
export const kit: Patch = {
  reverb: 0.1,
  play(voice, frequency, start, _duration, velocity) {
    drumVoices[noteOfFrequency(frequency)]?.(voice, start, velocity);
  },
};
