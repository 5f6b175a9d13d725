import {
  makeDrive,
  makeEnvelope,
  makeLfo,
  makeLowpass,
  makeOscillator,
  makePluckEnvelope,
  makeUnison,
  type VoiceContext,
} from "./blocks";
import type { Patch } from "./patch";

// Every preview sound but the kit is the same voice with other numbers: saws into a
// lowpass filter, perhaps a drive, into an envelope, with a sine sub beside them and
// an LFO moving them. `SynthSettings` holds the numbers, `synthPatch` plays them.

/** An envelope rising over `attack` s, holding while the note lasts, then releasing over `release` s. */
export interface HoldEnvelope {
  attack: number;
  release: number;
}

/** An envelope striking in 3 ms, decaying over `decay` s, damped at the note's end. */
export interface PluckEnvelope {
  decay: number;
}

/** The numbers of a preview sound but its envelope's times: one flat record, so that the table of them stays small. */
export interface SynthNumbers {
  reverb: number;
  /** Seconds the oscillators run past the note's end, for the release. */
  tail: number;
  /** The envelope's peak; velocity scales it unless `velocityToFilter` is given. */
  peak: number;
  /** One saw at the note's pitch per detune, in cents. */
  detunes: readonly number[];
  /** One saw an octave below per detune. */
  lower?: readonly number[];
  /** The lowpass every saw goes through: its cutoff in Hz and its Q. */
  cutoff: number;
  q: number;
  /** From the note's start plus `delay` s, the cutoff glides to `to` Hz with time constant `time` s. */
  sweep?: { to: number; time: number; delay?: number };
  /** A soft clipper after the filter. */
  drive?: boolean;
  /** The gain of the filtered saws into the envelope, 1 unless given. */
  level?: number;
  /** A sine at the note's pitch straight into the envelope, under the filtered saws. */
  sub?: boolean;
  /** Each saw starts at `from` × its pitch and glides up to it over `time` s. */
  swoop?: { from: number; time: number };
  /** A sine LFO of `rate` Hz swinging every saw's detune (cents) or the cutoff (Hz) by ± `depth`. */
  lfo?: { rate: number; depth: number; target: "detune" | "cutoff" };
  /**
   * Velocity plays the filter instead of the level, as on a 303: it opens the cutoff by
   * `cutoff` Hz per unit, and above 0.8 it accents with Q `accentQ` and a sweep of time
   * constant `accentTime`.
   */
  velocityToFilter?: { cutoff: number; accentQ: number; accentTime: number };
}

/** One preview sound as numbers, with an envelope of one kind or the other. */
export type SynthSettings = SynthNumbers & (HoldEnvelope | PluckEnvelope);

// Velocities above this are accents.
const accentVelocity = 0.8;

function playEnvelope(
  voice: VoiceContext,
  settings: SynthSettings,
  start: number,
  duration: number,
  velocity: number,
): GainNode {
  const peak = settings.peak * (settings.velocityToFilter ? 1 : velocity);
  return "decay" in settings
    ? makePluckEnvelope(voice, start, duration, peak, settings.decay)
    : makeEnvelope(
        voice,
        start,
        duration,
        peak,
        settings.attack,
        settings.release,
      );
}

// The filter, swept and followed by drive and level as set, feeding `into`.
function playFilter(
  voice: VoiceContext,
  settings: SynthSettings,
  start: number,
  velocity: number,
  into: AudioNode,
): BiquadFilterNode {
  const { sweep, velocityToFilter: byVelocity } = settings;
  const accent = velocity > accentVelocity ? byVelocity : undefined;
  const cutoff = settings.cutoff + (byVelocity?.cutoff ?? 0) * velocity;
  const filter = makeLowpass(voice, cutoff, accent?.accentQ ?? settings.q);
  if (sweep) {
    filter.frequency.setValueAtTime(cutoff, start);
    filter.frequency.setTargetAtTime(
      sweep.to,
      start + (sweep.delay ?? 0),
      accent?.accentTime ?? sweep.time,
    );
  }
  let output: AudioNode = filter;
  if (settings.drive) output = output.connect(makeDrive(voice));
  if (settings.level !== undefined) {
    const level = voice.ctx.createGain();
    level.gain.value = settings.level;
    output = output.connect(level);
  }
  output.connect(into);
  return filter;
}

// Saws at `pitch`, one per detune, into the filter, swooping up to it if the patch does.
function playSaws(
  voice: VoiceContext,
  { swoop }: SynthSettings,
  detunes: readonly number[],
  pitch: number,
  start: number,
  stop: number,
  into: AudioNode,
): OscillatorNode[] {
  const saws = makeUnison(voice, "sawtooth", pitch, start, stop, detunes, into);
  if (swoop)
    for (const saw of saws) {
      saw.frequency.cancelScheduledValues(start);
      saw.frequency.setValueAtTime(swoop.from * pitch, start);
      saw.frequency.exponentialRampToValueAtTime(pitch, start + swoop.time);
    }
  return saws;
}

/** The patch that plays `settings`. */
export function synthPatch(settings: SynthSettings): Patch {
  const { lfo } = settings;
  return {
    reverb: settings.reverb,
    play(voice, frequency, start, duration, velocity) {
      const stop = start + duration + settings.tail;
      const env = playEnvelope(voice, settings, start, duration, velocity);
      const filter = playFilter(voice, settings, start, velocity, env);
      const sawsAt = (detunes: readonly number[], pitch: number) =>
        playSaws(voice, settings, detunes, pitch, start, stop, filter);
      const saws = sawsAt(settings.detunes, frequency);
      if (settings.lower) saws.push(...sawsAt(settings.lower, frequency / 2));
      if (settings.sub)
        makeOscillator(voice, "sine", frequency, start, stop).connect(env);
      if (lfo)
        makeLfo(
          voice,
          lfo.rate,
          lfo.depth,
          start,
          stop,
          lfo.target === "cutoff"
            ? [filter.frequency]
            : saws.map((saw) => saw.detune),
        );
      env.connect(voice.out);
    },
  };
}
