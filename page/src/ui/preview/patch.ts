import type { VoiceContext } from "./blocks";

/** One preview sound: its reverb send factor and how it plays a note. */
export interface Patch {
  /** Factor of the reverb send: basses stay dry, pads and stabs get space. */
  reverb: number;
  /** Builds and schedules one note's nodes; times in seconds of audio-context time, velocity 0..1. */
  play(
    voice: VoiceContext,
    frequency: number,
    start: number,
    duration: number,
    velocity: number,
  ): void;
}
