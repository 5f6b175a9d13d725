import type { PreviewSettings } from "../../state/document";
import { reverbImpulse } from "./blocks";
import { filterCutoff, filterQ, reverbAmount } from "./knobMath";

/** The four knob values of the preview, each 0..1. */
export type PreviewKnobs = Pick<
  PreviewSettings,
  "volume" | "filter" | "reso" | "reverb"
>;

/** The nodes every voice and kick of a running preview feed, made anew by each play but the shared compressor. */
export interface OutputChain {
  compressor: DynamicsCompressorNode;
  master: GainNode;
  tone: BiquadFilterNode;
  duck: GainNode;
  send: GainNode;
  convolver: ConvolverNode;
}

const compressors = new WeakMap<BaseAudioContext, DynamicsCompressorNode>();

/**
 * The context's one compressor into the speakers, made at its first use. Every play
 * used to add one of its own, which stayed connected to the speakers, and so kept
 * being processed, long after its play had ended.
 */
export function sharedCompressor(
  ctx: BaseAudioContext,
): DynamicsCompressorNode {
  const cached = compressors.get(ctx);
  if (cached !== undefined) return cached;
  const compressor = ctx.createDynamicsCompressor();
  compressor.threshold.value = -8;
  compressor.ratio.value = 8;
  compressor.attack.value = 0.003;
  compressor.release.value = 0.15;
  // A hard knee: with the platform's default 30 dB soft knee, a four-note chord
  // stab came out of the compressor at up to 1.7 and clipped at the speakers.
  compressor.knee.value = 0;
  compressor.connect(ctx.destination);
  compressors.set(ctx, compressor);
  return compressor;
}

/**
 * Voices → tone filter → duck gain → master gain → compressor → speakers, with the duck
 * gain also feeding the reverb send → convolver → master. The kick enters at the master.
 */
export function buildOutputChain(
  ctx: BaseAudioContext,
  knobs: PreviewKnobs,
  patchReverb: number,
): OutputChain {
  const compressor = sharedCompressor(ctx);

  const master = ctx.createGain();
  master.gain.value = knobs.volume;
  master.connect(compressor);

  const tone = ctx.createBiquadFilter();
  tone.type = "lowpass";
  tone.frequency.value = filterCutoff(knobs.filter);
  tone.Q.value = filterQ(knobs.reso);

  const duck = ctx.createGain();
  duck.gain.value = 1;
  tone.connect(duck);
  duck.connect(master);

  const send = ctx.createGain();
  send.gain.value = patchReverb * reverbAmount(knobs.reverb);
  const convolver = ctx.createConvolver();
  convolver.buffer = reverbImpulse(ctx);
  duck.connect(send);
  send.connect(convolver);
  convolver.connect(master);

  return { compressor, master, tone, duck, send, convolver };
}
