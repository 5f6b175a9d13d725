import type { Note } from "../../music/notes";

// The preview's timing decisions as pure functions of the audio clock, so that
// tests can ask "what happens at time t" without any audio context.

/** How often the scheduler wakes up, in milliseconds. */
export const tickMs = 100;

/** How long before a pass begins the scheduler schedules it, in seconds. */
export const lookAhead = 0.3;

/** How far in the future a started loop begins, in seconds, so its first notes are not already late. */
export const startDelay = 0.06;

/** The shortest note the preview plays, in seconds. */
export const minNoteSeconds = 0.02;

/** How low the kick ducks the synthesizer. */
export const duckLevel = 0.3;

/** Where a loop sits on the audio clock. */
export interface LoopTiming {
  /** Seconds per beat. */
  spb: number;
  /** The loop's length in beats. */
  loopBeats: number;
  /** Audio-clock time of beat 0 of pass 0. */
  startTime: number;
  /** Length of one pass in seconds. */
  passLength: number;
}

/** The timing of a loop started at `now` from `startBeat`, which sounds 60 ms later: beat 20 of a 16-beat loop is beat 4. */
export function loopTiming(
  now: number,
  bpm: number,
  bars: number,
  startBeat: number,
): LoopTiming {
  const spb = 60 / bpm;
  const loopBeats = bars * 4;
  const offset = wrapBeat(startBeat, loopBeats);
  return {
    spb,
    loopBeats,
    startTime: now + startDelay - offset * spb,
    passLength: loopBeats * spb,
  };
}

/** A beat brought into 0..loopBeats, negatives wrapping to the loop's end. */
export function wrapBeat(beat: number, loopBeats: number): number {
  return ((beat % loopBeats) + loopBeats) % loopBeats;
}

/** The beat inside the loop at audio time `now`. */
export function loopPosition(timing: LoopTiming, now: number): number {
  return wrapBeat((now - timing.startTime) / timing.spb, timing.loopBeats);
}

/** The pass that is running (or about to run) at `now`; never below 0. */
export function passIndexAt(timing: LoopTiming, now: number): number {
  return Math.max(0, Math.floor((now - timing.startTime) / timing.passLength));
}

/** The audio time at which pass `index` begins. */
export function passStart(timing: LoopTiming, index: number): number {
  return timing.startTime + index * timing.passLength;
}

/** Whether the tick at `now` must schedule the pass after `index`: within the look-ahead of its start. */
export function nextPassDue(
  timing: LoopTiming,
  index: number,
  now: number,
): boolean {
  return now > passStart(timing, index + 1) - lookAhead;
}

/** One note of a pass as the patch plays it. */
export interface VoiceEvent {
  frequency: number;
  /** Audio time of the note's start, seconds. */
  time: number;
  /** Seconds. */
  duration: number;
  /** 0..1. */
  velocity: number;
}

/** A MIDI pitch's frequency: 69 is 440 Hz, 60 about 261.63 Hz. */
export function pitchFrequency(pitch: number): number {
  return 440 * Math.pow(2, (pitch - 69) / 12);
}

/** The notes of one pass, in list order, skipping those whose time has already gone by. */
export function passVoices(
  notes: readonly Note[],
  start: number,
  spb: number,
  now: number,
): VoiceEvent[] {
  const voices: VoiceEvent[] = [];
  for (const note of notes) {
    const time = start + note.s * spb;
    // A late note is dropped, not played late: a lagging loop would smear the groove.
    if (time < now) continue;
    voices.push({
      frequency: pitchFrequency(note.p),
      time,
      duration: Math.max(minNoteSeconds, note.d * spb),
      velocity: note.v / 127,
    });
  }
  return voices;
}

/** How long the kick ducks the synthesizer: min(0.25, 0.6 × seconds per beat). */
export function duckTime(spb: number): number {
  return Math.min(0.25, 0.6 * spb);
}

/** The kick's times in one pass, one per beat, skipping those already gone by. */
export function passKicks(
  loopBeats: number,
  start: number,
  spb: number,
  now: number,
): number[] {
  const times: number[] = [];
  for (let beat = 0; beat < loopBeats; beat++) {
    const time = start + beat * spb;
    if (time >= now) times.push(time);
  }
  return times;
}
