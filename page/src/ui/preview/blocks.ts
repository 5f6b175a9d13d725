import type { Random } from "../../music/random";

// The building blocks the patches are made of. Each takes a voice context and
// schedules everything at once; nothing here runs again while the note sounds.

/** What every voice of a pass shares: the context, the node voices feed, and the source registry. */
export interface VoiceContext {
  ctx: BaseAudioContext;
  /** The master tone filter, or any node the voices should feed. */
  out: AudioNode;
  /** Registers a source node so that stop() can silence it; it unregisters itself when it ends. */
  track: (source: AudioScheduledSourceNode) => void;
}

/** An oscillator of the wave type, its frequency set at `start` and its detune in cents, running from `start` to `stop`. */
export function makeOscillator(
  voice: VoiceContext,
  type: OscillatorType,
  frequency: number,
  start: number,
  stop: number,
  detune = 0,
): OscillatorNode {
  const osc = voice.ctx.createOscillator();
  osc.type = type;
  osc.frequency.setValueAtTime(frequency, start);
  osc.detune.value = detune;
  osc.start(start);
  osc.stop(stop);
  voice.track(osc);
  return osc;
}

/** A biquad filter of the type at `frequency`. */
export function makeFilter(
  voice: VoiceContext,
  type: BiquadFilterType,
  frequency: number,
  q = 0.7,
): BiquadFilterNode {
  const filter = voice.ctx.createBiquadFilter();
  filter.type = type;
  filter.frequency.value = frequency;
  filter.Q.value = q;
  return filter;
}

/** A lowpass biquad filter. */
export function makeLowpass(
  voice: VoiceContext,
  cutoff: number,
  q = 0.7,
): BiquadFilterNode {
  return makeFilter(voice, "lowpass", cutoff, q);
}

/** A gain rising linearly from 0 to `peak` over `attack`, holding, then gliding to 0 with time constant release / 3. */
export function makeEnvelope(
  voice: VoiceContext,
  start: number,
  duration: number,
  peak: number,
  attack: number,
  release: number,
): GainNode {
  const env = voice.ctx.createGain();
  const gain = env.gain;
  gain.setValueAtTime(0, start);
  gain.linearRampToValueAtTime(peak, start + attack);
  gain.setTargetAtTime(0, start + Math.max(duration, attack), release / 3);
  return env;
}

/** A gain that strikes to `peak` in 3 ms, decays with time constant decay / 3, and is damped fast at the note's end. */
export function makePluckEnvelope(
  voice: VoiceContext,
  start: number,
  duration: number,
  peak: number,
  decay: number,
): GainNode {
  const env = voice.ctx.createGain();
  const gain = env.gain;
  gain.setValueAtTime(0, start);
  gain.linearRampToValueAtTime(peak, start + 0.003);
  gain.setTargetAtTime(0, start + 0.003, decay / 3);
  gain.setTargetAtTime(0, start + Math.max(duration, 0.01), 0.02);
  return env;
}

/** Detuned oscillators of one wave type summed at 1 / √n into `destination`; returns the oscillators. */
export function makeUnison(
  voice: VoiceContext,
  type: OscillatorType,
  frequency: number,
  start: number,
  stop: number,
  detunes: readonly number[],
  destination: AudioNode,
): OscillatorNode[] {
  let mix = destination;
  // Equal power: uncorrelated voices add up by the square root of their number.
  // A lone oscillator, at 1 / √1, needs no mix node.
  if (detunes.length > 1) {
    const gain = voice.ctx.createGain();
    gain.gain.value = 1 / Math.sqrt(detunes.length);
    gain.connect(destination);
    mix = gain;
  }
  return detunes.map((detune) => {
    const osc = makeOscillator(voice, type, frequency, start, stop, detune);
    osc.connect(mix);
    return osc;
  });
}

const driveCurves = new WeakMap<BaseAudioContext, Float32Array<ArrayBuffer>>();

/** The drive's transfer curve: 1024 points of tanh(3x) over x from -1 to 1. */
export function driveCurve(): Float32Array<ArrayBuffer> {
  const curve = new Float32Array(1024);
  for (let r = 0; r < 1024; r++) curve[r] = Math.tanh(3 * ((2 * r) / 1023 - 1));
  return curve;
}

/** A soft-clipping wave shaper, 2× oversampled; its curve is built once per audio context. */
export function makeDrive(voice: VoiceContext): WaveShaperNode {
  let curve = driveCurves.get(voice.ctx);
  if (curve === undefined) {
    curve = driveCurve();
    driveCurves.set(voice.ctx, curve);
  }
  const shaper = voice.ctx.createWaveShaper();
  shaper.curve = curve;
  shaper.oversample = "2x";
  return shaper;
}

/**
 * A sine LFO of `rate` Hz swinging each target parameter by ± `depth` around its value.
 * The targets follow it once per render quantum (128 frames) rather than every sample:
 * a modulated detune made its oscillator work out its pitch sample by sample, a third
 * of a pad voice's cost, while the steps, under 1.5 cents or 2.5 Hz, stay far below
 * hearing.
 */
export function makeLfo(
  voice: VoiceContext,
  rate: number,
  depth: number,
  start: number,
  stop: number,
  targets: readonly AudioParam[],
): OscillatorNode {
  const lfo = makeOscillator(voice, "sine", rate, start, stop);
  const amount = voice.ctx.createGain();
  amount.gain.value = depth;
  lfo.connect(amount);
  for (const target of targets) {
    target.automationRate = "k-rate";
    amount.connect(target);
  }
  return lfo;
}

/** A kick at `time` into `destination`: a sine falling from 170 to 48 Hz under a short click-and-decay envelope. */
export function playKick(
  ctx: BaseAudioContext,
  destination: AudioNode,
  time: number,
  track: (source: AudioScheduledSourceNode) => void,
): void {
  const osc = ctx.createOscillator();
  osc.type = "sine";
  osc.frequency.setValueAtTime(170, time);
  osc.frequency.exponentialRampToValueAtTime(48, time + 0.09);
  const env = ctx.createGain();
  env.gain.setValueAtTime(0, time);
  env.gain.linearRampToValueAtTime(0.7, time + 0.002);
  env.gain.setTargetAtTime(0, time + 0.03, 0.11);
  osc.connect(env);
  env.connect(destination);
  osc.start(time);
  osc.stop(time + 0.6);
  track(osc);
  // Detached once silent, so finished kicks cost nothing until garbage collection.
  osc.addEventListener("ended", () => env.disconnect());
}

const impulses = new WeakMap<BaseAudioContext, AudioBuffer>();

/** A 2.2 s stereo noise tail fading as (1 − t)³; made once per audio context and reused. */
export function reverbImpulse(
  ctx: BaseAudioContext,
  random: Random = Math.random,
): AudioBuffer {
  const cached = impulses.get(ctx);
  if (cached !== undefined) return cached;
  const length = Math.floor(ctx.sampleRate * 2.2);
  const buffer = ctx.createBuffer(2, length, ctx.sampleRate);
  for (let channel = 0; channel < 2; channel++) {
    const data = buffer.getChannelData(channel);
    for (let l = 0; l < length; l++)
      data[l] = (random() * 2 - 1) * Math.pow(1 - l / length, 3);
  }
  impulses.set(ctx, buffer);
  return buffer;
}
