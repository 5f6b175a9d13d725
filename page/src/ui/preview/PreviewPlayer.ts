import type { Note } from "../../music/notes";
import { defaultPreview, type PreviewSettings } from "../../state/document";
import { filterCutoff, filterQ, reverbAmount } from "./knobMath";
import { buildLoop } from "./loopScheduler";
import { planLoop, type PreviewLayer } from "./loopPlan";
import type { PreviewKnobs } from "./outputChain";
import {
  loopPosition,
  loopTiming,
  startDelay,
  tickMs,
  type LoopTiming,
} from "./schedule";

export type { PreviewLayer } from "./loopPlan";
export type { PreviewKnobs } from "./outputChain";

/** The members of the preview settings that are knobs. */
export const knobNames = ["volume", "filter", "reso", "reverb"] as const;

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

  /**
   * The beat a loop started now sounds first, or null when stopped. A new loop's first
   * notes lie `startDelay` ahead of the clock, so a restart from here carries on in the
   * same grid, where one from `position()` would step back and replay those 60 ms.
   */
  restartPosition(): number | null {
    if (this.ctx === null || !this.playing) return null;
    return loopPosition(this.timing(), this.ctx.currentTime + startDelay);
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

    for (const name of knobNames) {
      const value = settings[name];
      if (typeof value === "number")
        this.knobs = { ...this.knobs, [name]: value };
    }

    const plan = planLoop(
      { notes, bars, part },
      settings.sound,
      others,
      settings.kick ?? false,
    );
    const now = ctx.currentTime;
    const timing = loopTiming(now, bpm, plan.loopBars, startBeat);
    this.spb = timing.spb;
    this.loopBeats = timing.loopBeats;
    this.startTime = timing.startTime;

    const track = (source: AudioScheduledSourceNode) => {
      this.sources.add(source);
      source.addEventListener("ended", () => this.sources.delete(source));
    };
    const loop = buildLoop(ctx, plan, timing, this.knobs, track);
    this.master = loop.chain.master;
    this.tone = loop.chain.tone;
    this.send = loop.chain.send;
    this.patchReverb = loop.patchReverb;
    loop.tick(now);
    this.timer = setInterval(() => loop.tick(ctx.currentTime), tickMs);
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
