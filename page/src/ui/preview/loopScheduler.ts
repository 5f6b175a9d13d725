import type { Note } from "../../music/notes";
import { playKick, type VoiceContext } from "./blocks";
import type { LoopPlan } from "./loopPlan";
import {
  buildOutputChain,
  type OutputChain,
  type PreviewKnobs,
} from "./outputChain";
import type { Patch } from "./patch";
import { patches } from "./patches";
import {
  duckLevel,
  duckTime,
  nextWindow,
  windowKicks,
  windowVoices,
  type LoopTiming,
} from "./schedule";

/** One layer the scheduler plays: its notes over the whole loop, its patch and the node its voices feed. */
export interface ScheduledLayer {
  notes: readonly Note[];
  patch: Patch;
  input: AudioNode;
}

/**
 * Plays one voice into `out` through a gain of its own, cut loose once every source of
 * the voice has ended, or at once when the patch started none (a drum note off the kit's
 * lanes), as then no source would ever end to release it. The platform keeps processing
 * a finished voice's filters and gains until their script objects are garbage collected,
 * which an idle page may not do for a long time: unreleased voices piled up and made
 * each pass slower than the one before.
 */
export function playVoice(
  ctx: BaseAudioContext,
  out: AudioNode,
  track: VoiceContext["track"],
  play: (voice: VoiceContext) => void,
): void {
  const voiceOut = ctx.createGain();
  voiceOut.connect(out);
  let sounding = 0;
  play({
    ctx,
    out: voiceOut,
    track(source) {
      track(source);
      sounding += 1;
      source.addEventListener("ended", () => {
        sounding -= 1;
        if (sounding === 0) voiceOut.disconnect();
      });
    },
  });
  if (sounding === 0) voiceOut.disconnect();
}

/** Creates every voice and kick from the last tick's window up to the look-ahead past `now`, the audio clock's time. */
export type LoopTick = (now: number) => void;

/**
 * The tick that creates a looping preview's voices and kicks just in time: each tick,
 * those that start within the look-ahead, with the kick into `kick.master` ducking
 * `kick.duck` (no kick when `kick` is null), and nothing at or after `end`. The graph
 * so holds only the voices that sound or are about to, instead of a whole pass of
 * voices waiting for their turn, each of which the platform processed from the moment
 * it was connected.
 */
export function loopScheduler(
  ctx: BaseAudioContext,
  layers: readonly ScheduledLayer[],
  kick: Pick<OutputChain, "master" | "duck"> | null,
  timing: LoopTiming,
  track: VoiceContext["track"],
  end = Infinity,
): LoopTick {
  let scheduledUntil = -Infinity;
  const duck = duckTime(timing.spb);
  return (now) => {
    const window = nextWindow(scheduledUntil, now, end);
    if (window.to <= window.from) return;
    scheduledUntil = window.to;
    for (const layer of layers)
      for (const v of windowVoices(layer.notes, timing, window))
        playVoice(ctx, layer.input, track, (voice) =>
          layer.patch.play(voice, v.frequency, v.time, v.duration, v.velocity),
        );
    if (kick === null) return;
    for (const time of windowKicks(timing, window)) {
      playKick(ctx, kick.master, time, track);
      kick.duck.gain.setValueAtTime(duckLevel, time);
      kick.duck.gain.linearRampToValueAtTime(1, time + duck);
    }
  };
}

/** A loop's graph: its output chain, the reverb factor of its send, and the tick that feeds it. */
export interface LoopGraph {
  chain: OutputChain;
  patchReverb: number;
  tick: LoopTick;
}

/**
 * Builds a plan's graph on `ctx` and its tick, which the caller calls: the player from
 * its timer, the offline renderer at the same times of the audio clock.
 */
export function buildLoop(
  ctx: BaseAudioContext,
  plan: LoopPlan,
  timing: LoopTiming,
  knobs: PreviewKnobs,
  track: VoiceContext["track"],
  end = Infinity,
): LoopGraph {
  const layerPatches = plan.layers.map((layer) => patches[layer.sound]);
  // One reverb send serves every layer, at the mean of their patches' amounts.
  const patchReverb =
    layerPatches.reduce((sum, patch) => sum + patch.reverb, 0) /
    layerPatches.length;
  const chain = buildOutputChain(ctx, knobs, patchReverb);
  const layers = plan.layers.map((layer, i) => ({
    notes: layer.notes,
    patch: layerPatches[i],
    input: layerInput(ctx, chain.tone, plan.layers.length),
  }));
  const kick = plan.kick ? chain : null;
  return {
    chain,
    patchReverb,
    tick: loopScheduler(ctx, layers, kick, timing, track, end),
  };
}

// Layers sum at equal power, so a full stack hits the compressor about as hard as a
// single part does; a single part feeds the tone filter directly.
function layerInput(
  ctx: BaseAudioContext,
  tone: AudioNode,
  count: number,
): AudioNode {
  if (count === 1) return tone;
  const gain = ctx.createGain();
  gain.gain.value = 1 / Math.sqrt(count);
  gain.connect(tone);
  return gain;
}
