import type { Note } from "../../music/notes";
import { isPartId } from "../../music/parts";
import {
  isSoundId,
  resolveSound,
  type ConcreteSoundId,
} from "../../music/sounds";
import { defaultPreview, type PreviewSettings } from "../../state/document";
import { loopNotes } from "../../state/stack";
import { playKick, reverbImpulse, type VoiceContext } from "./blocks";
import { filterCutoff, filterQ, reverbAmount } from "./knobMath";
import { patches, type Patch } from "./patches";
import {
  duckLevel,
  duckTime,
  loopPosition,
  loopTiming,
  nextPassDue,
  passIndexAt,
  passKicks,
  passStart,
  passVoices,
  tickMs,
  type LoopTiming,
} from "./schedule";

/** The four knob values of the preview, each 0..1. */
export type PreviewKnobs = Pick<
  PreviewSettings,
  "volume" | "filter" | "reso" | "reverb"
>;

/** The members of the preview settings that are knobs. */
export const knobNames = ["volume", "filter", "reso", "reverb"] as const;

/** The nodes every voice and kick of a running preview feed, made anew by each play. */
export interface OutputChain {
  compressor: DynamicsCompressorNode;
  master: GainNode;
  tone: BiquadFilterNode;
  duck: GainNode;
  send: GainNode;
  convolver: ConvolverNode;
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
  const compressor = ctx.createDynamicsCompressor();
  compressor.threshold.value = -8;
  compressor.ratio.value = 8;
  compressor.attack.value = 0.003;
  compressor.release.value = 0.15;
  // A hard knee: with the platform's default 30 dB soft knee, a four-note chord
  // stab came out of the compressor at up to 1.7 and clipped at the speakers.
  compressor.knee.value = 0;
  compressor.connect(ctx.destination);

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

/** What one pass plays. */
export interface PassSpec {
  notes: readonly Note[];
  patch: Patch;
  kick: boolean;
  timing: LoopTiming;
}

/**
 * A voice context whose voice feeds `out` through a gain of its own, cut loose once
 * every source of the voice has ended. The platform keeps processing a finished
 * voice's filters and gains until their script objects are garbage collected, which
 * an idle page may not do for a long time: unreleased voices piled up and made each
 * pass slower than the one before.
 */
export function voiceContext(
  ctx: BaseAudioContext,
  out: AudioNode,
  track: VoiceContext["track"],
): VoiceContext {
  const voiceOut = ctx.createGain();
  voiceOut.connect(out);
  let sounding = 0;
  return {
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
  };
}

/** Schedules one whole pass beginning at audio time `start`; notes and kicks already gone by at `now` are skipped. */
export function schedulePass(
  ctx: BaseAudioContext,
  chain: Pick<OutputChain, "duck" | "master"> & { tone: AudioNode },
  spec: PassSpec,
  start: number,
  now: number,
  track: VoiceContext["track"],
): void {
  const { spb, loopBeats } = spec.timing;
  for (const v of passVoices(spec.notes, start, spb, now))
    spec.patch.play(
      voiceContext(ctx, chain.tone, track),
      v.frequency,
      v.time,
      v.duration,
      v.velocity,
    );
  if (!spec.kick) return;
  const duck = duckTime(spb);
  for (const time of passKicks(loopBeats, start, spb, now)) {
    playKick(ctx, chain.master, time, track);
    chain.duck.gain.setValueAtTime(duckLevel, time);
    chain.duck.gain.linearRampToValueAtTime(1, time + duck);
  }
}

/** Another layer that a preview plays along, with the automatic sound of its part. */
export interface PreviewLayer {
  notes: readonly Note[];
  bars: number;
  part: string;
}

/** The patch for a sound and part; a stored pattern with an unknown part falls back to the lead's sound. */
export function patchFor(sound: unknown, part: unknown): ConcreteSoundId {
  const id = isSoundId(sound) ? sound : "auto";
  if (!isPartId(part)) return id === "auto" ? "supersaw" : id;
  return resolveSound(id, part);
}

/** The platform's audio context, or its prefixed variant where only that exists. */
function platformAudioContext(): AudioContext {
  const prefixed = (
    window as unknown as { webkitAudioContext?: typeof AudioContext }
  ).webkitAudioContext;
  const Context = window.AudioContext ?? prefixed;
  return new Context();
}

/** The preview synthesizer: loops a pattern with one of eight patches, an optional kick, filter, reverb and volume. */
export class PreviewPlayer {
  /** Made at the first play and kept for the page's lifetime. */
  ctx: AudioContext | null = null;
  /** Scheduled source nodes that have not ended yet. */
  readonly sources = new Set<AudioScheduledSourceNode>();
  master: GainNode | null = null;
  timer: ReturnType<typeof setInterval> | null = null;
  /** Audio time of beat 0 of pass 0. */
  startTime = 0;
  loopBeats = 16;
  /** Seconds per beat. */
  spb = 0.5;
  knobs: PreviewKnobs = {
    volume: defaultPreview.volume,
    filter: defaultPreview.filter,
    reso: defaultPreview.reso,
    reverb: defaultPreview.reverb,
  };
  tone: BiquadFilterNode | null = null;
  send: GainNode | null = null;
  patchReverb = 0;

  /** A stopped player; `createContext` makes the audio context at the first play. */
  constructor(
    private readonly createContext: () => AudioContext = platformAudioContext,
  ) {}

  /** True while the scheduling timer runs. */
  get playing(): boolean {
    return this.timer !== null;
  }

  /** The current beat inside the loop, or null when stopped. */
  position(): number | null {
    if (this.ctx === null || !this.playing) return null;
    return loopPosition(this.timing(), this.ctx.currentTime);
  }

  /** Takes new knob values; while a preview runs its nodes glide to them. */
  setKnobs(values: Partial<PreviewKnobs>): void {
    this.knobs = { ...this.knobs, ...values };
    if (this.ctx === null) return;
    const now = this.ctx.currentTime;
    const { volume, filter, reso, reverb } = this.knobs;
    // Short glides instead of jumps, so turning a knob never clicks.
    this.master?.gain.setTargetAtTime(volume, now, 0.02);
    this.tone?.frequency.setTargetAtTime(filterCutoff(filter), now, 0.02);
    this.tone?.Q.setTargetAtTime(filterQ(reso), now, 0.02);
    this.send?.gain.setTargetAtTime(
      this.patchReverb * reverbAmount(reverb),
      now,
      0.03,
    );
  }

  /**
   * Starts looping the notes from `startBeat`, stopping any preview that runs. Other
   * layers, when given, play along with their parts' automatic sounds, each looping its
   * own length inside a loop as long as the longest; the kick plays once for all.
   */
  play(
    notes: readonly Note[],
    bpm: number,
    bars: number,
    part: string,
    settings: Partial<PreviewSettings> = {},
    startBeat = 0,
    others: readonly PreviewLayer[] = [],
  ): void {
    this.stop();
    if (this.ctx === null) this.ctx = this.createContext();
    const ctx = this.ctx;
    // Not awaited: the first notes lie 60 ms ahead, and a context that is still
    // waking up simply starts its clock a little later.
    void ctx.resume().catch(() => undefined);

    const { sound, kick = false } = settings;
    for (const name of knobNames) {
      const value = settings[name];
      if (typeof value === "number")
        this.knobs = { ...this.knobs, [name]: value };
    }

    const now = ctx.currentTime;
    const loopBars = Math.max(bars, ...others.map((other) => other.bars));
    const timing = loopTiming(now, bpm, loopBars, startBeat);
    this.spb = timing.spb;
    this.loopBeats = timing.loopBeats;
    this.startTime = timing.startTime;

    const layers = [
      { notes, bars, patch: patches[patchFor(sound, part)] },
      ...others.map((other) => ({
        notes: other.notes,
        bars: other.bars,
        patch: patches[patchFor("auto", other.part)],
      })),
    ];
    const hasDrums = [part, ...others.map((other) => other.part)].includes(
      "drums",
    );
    // One reverb send serves every layer, at the mean of their patches' amounts.
    this.patchReverb =
      layers.reduce((sum, layer) => sum + layer.patch.reverb, 0) /
      layers.length;
    const chain = buildOutputChain(ctx, this.knobs, this.patchReverb);
    this.master = chain.master;
    this.tone = chain.tone;
    this.send = chain.send;

    // Layers sum at equal power, so a full stack hits the compressor about as hard
    // as a single part does; a single part feeds the tone filter directly.
    const specs = layers.map((layer, i) => {
      let input: AudioNode = chain.tone;
      if (layers.length > 1) {
        const gain = ctx.createGain();
        gain.gain.value = 1 / Math.sqrt(layers.length);
        gain.connect(chain.tone);
        input = gain;
      }
      const spec: PassSpec = {
        notes:
          layer.bars === loopBars
            ? layer.notes
            : loopNotes(layer.notes, layer.bars, loopBars),
        patch: layer.patch,
        // A drum pattern brings its own kick; a second one would double it.
        kick: kick && i === 0 && !hasDrums,
        timing,
      };
      return { chain: { ...chain, tone: input }, spec };
    });
    const track = (source: AudioScheduledSourceNode) => {
      this.sources.add(source);
      source.addEventListener("ended", () => this.sources.delete(source));
    };
    const scheduleAll = (start: number, time: number) => {
      for (const layer of specs)
        schedulePass(ctx, layer.chain, layer.spec, start, time, track);
    };
    let index = passIndexAt(timing, now);
    scheduleAll(passStart(timing, index), now);
    this.timer = setInterval(() => {
      const time = ctx.currentTime;
      // One pass per tick at most: after a stall the loop catches up gradually
      // and the notes whose time went by are skipped.
      if (!nextPassDue(timing, index, time)) return;
      index += 1;
      scheduleAll(passStart(timing, index), time);
    }, tickMs);
  }

  /** Ends the preview: the master fades out quickly and every scheduled source stops. */
  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    const ctx = this.ctx;
    if (ctx === null) return;
    const now = ctx.currentTime;
    const master = this.master;
    if (master !== null) {
      master.gain.setTargetAtTime(0, now, 0.012);
      setTimeout(() => master.disconnect(), 150);
    }
    this.master = null;
    this.tone = null;
    this.send = null;
    for (const source of this.sources) {
      try {
        source.stop(now + 0.05);
      } catch {
        // Some platforms refuse to stop a node that already ended; it is silent anyway.
      }
    }
    this.sources.clear();
  }

  private timing(): LoopTiming {
    return {
      spb: this.spb,
      loopBeats: this.loopBeats,
      startTime: this.startTime,
      passLength: this.loopBeats * this.spb,
    };
  }
}
