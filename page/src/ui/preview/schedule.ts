import type { Note } from "../../music/notes";

// The preview's timing decisions as pure functions of the audio clock, so that
// tests can ask "what happens at time t" without any audio context.

/** How often the scheduler wakes up, in milliseconds. */
export const tickMs = 100;

/**
 * How far ahead of the audio clock each tick creates voices, in seconds: three ticks,
 * so a timer tick may come up to 0.2 s late without a note being dropped.
 */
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

/** A stretch of audio time, from `from` up to but not including `to`, seconds. */
export interface TimeWindow {
  from: number;
  to: number;
}

/**
 * The window whose voices the tick at `now` creates: from where the last tick's window
 * ended up to the look-ahead past `now`, never past `end`. After a stall the window
 * starts at `now`, so the notes whose time went by are dropped, not played late, and
 * the loop carries on in its grid.
 */
export function nextWindow(
  scheduledUntil: number,
  now: number,
  end = Infinity,
): TimeWindow {
  return {
    from: Math.max(scheduledUntil, now),
    to: Math.min(now + lookAhead, end),
  };
}

// The passes that overlap a window; pass 0 is the first, even when the loop
// starts mid-pass or a little after the window opens. A loop of no length has none.
function passesIn(timing: LoopTiming, window: TimeWindow): number[] {
  const passAt = (time: number) =>
    Math.floor((time - timing.startTime) / timing.passLength);
  const passes: number[] = [];
  if (!(timing.passLength > 0)) return passes;
  for (
    let pass = Math.max(0, passAt(window.from));
    pass <= passAt(window.to);
    pass++
  )
    passes.push(pass);
  return passes;
}

// The audio time at which pass `index` begins.
function passStart(timing: LoopTiming, index: number): number {
  return timing.startTime + index * timing.passLength;
}

/** One note of the loop as the patch plays it. */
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

/** The notes of the loop that start inside the window, pass by pass, each pass in list order. */
export function windowVoices(
  notes: readonly Note[],
  timing: LoopTiming,
  window: TimeWindow,
): VoiceEvent[] {
  const voices: VoiceEvent[] = [];
  for (const pass of passesIn(timing, window)) {
    const start = passStart(timing, pass);
    for (const note of notes) {
      const time = start + note.s * timing.spb;
      if (time < window.from || time >= window.to) continue;
      voices.push({
        frequency: pitchFrequency(note.p),
        time,
        duration: Math.max(minNoteSeconds, note.d * timing.spb),
        velocity: note.v / 127,
      });
    }
  }
  return voices;
}

/** How long the kick ducks the synthesizer: min(0.25, 0.6 × seconds per beat). */
export function duckTime(spb: number): number {
  return Math.min(0.25, 0.6 * spb);
}

/** The kick's times inside the window, one on every beat of every pass. */
export function windowKicks(timing: LoopTiming, window: TimeWindow): number[] {
  const times: number[] = [];
  for (const pass of passesIn(timing, window)) {
    const start = passStart(timing, pass);
    for (let beat = 0; beat < timing.loopBeats; beat++) {
      const time = start + beat * timing.spb;
      if (time >= window.from && time < window.to) times.push(time);
    }
  }
  return times;
}
