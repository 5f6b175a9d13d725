import { describe, expect, it } from "vitest";
import type { Note } from "../../music/notes";
import {
  duckTime,
  loopPosition,
  loopTiming,
  nextWindow,
  pitchFrequency,
  windowKicks,
  windowVoices,
  type LoopTiming,
} from "./schedule";

const note = (p: number, s: number, d = 1, v = 127): Note => ({ p, s, d, v });

describe("loopTiming", () => {
  it("starts beat 0 of the loop 60 ms from now at 120 BPM", () => {
    expect(loopTiming(10, 120, 4, 0)).toEqual({
      spb: 0.5,
      loopBeats: 16,
      startTime: 10.06,
      passLength: 8,
    });
  });

  it("puts start beat 6 at 60 ms from now", () => {
    const timing = loopTiming(10, 120, 4, 6);
    expect(timing.startTime + 6 * timing.spb).toBeCloseTo(10.06, 12);
  });

  it("wraps a start beat beyond the loop: beat 20 of 16 is beat 4", () => {
    expect(loopTiming(10, 120, 4, 20).startTime).toBeCloseTo(
      loopTiming(10, 120, 4, 4).startTime,
      12,
    );
  });
});

describe("loopPosition", () => {
  it("reads just under the start beat right after starting, then runs with the clock", () => {
    const timing = loopTiming(10, 120, 4, 6);
    const position = loopPosition(timing, 10);
    expect(position).toBeLessThan(6);
    expect(position).toBeCloseTo(5.88, 12);
    expect(loopPosition(timing, 10.06 + 1)).toBeCloseTo(8, 12);
  });

  it("wraps at the loop's end and before its start", () => {
    const timing = loopTiming(0, 120, 2, 0);
    expect(loopPosition(timing, 0.06 + 4 + 0.25)).toBeCloseTo(0.5, 12);
    expect(loopPosition(timing, 0)).toBeCloseTo(7.88, 12);
  });
});

describe("nextWindow", () => {
  it("runs from where the last window ended to 0.3 s past now", () => {
    const window = nextWindow(10.3, 10.1);
    expect(window.from).toBe(10.3);
    expect(window.to).toBeCloseTo(10.4, 12);
  });

  it("opens at now at the first tick, and after a stall, dropping the time that went by", () => {
    expect(nextWindow(-Infinity, 2).from).toBe(2);
    const window = nextWindow(10.3, 15.5);
    expect(window.from).toBe(15.5);
    expect(window.to).toBeCloseTo(15.8, 12);
  });

  it("never reaches past the loop's end", () => {
    expect(nextWindow(7.9, 7.8, 8)).toEqual({ from: 7.9, to: 8 });
    const closed = nextWindow(8, 7.9, 8);
    expect(closed.to).toBeLessThanOrEqual(closed.from);
  });
});

// A 2-bar loop at 120 BPM whose beat 0 sounds at 10 s.
const timing: LoopTiming = {
  spb: 0.5,
  loopBeats: 8,
  startTime: 10,
  passLength: 4,
};

describe("windowVoices", () => {
  it("plays each note at its beat with its frequency, length and velocity", () => {
    expect(
      windowVoices([note(69, 1, 2, 127), note(60, 2, 1, 64)], timing, {
        from: 10,
        to: 12,
      }),
    ).toEqual([
      { frequency: 440, time: 10.5, duration: 1, velocity: 1 },
      {
        frequency: pitchFrequency(60),
        time: 11,
        duration: 0.5,
        velocity: 64 / 127,
      },
    ]);
    expect(pitchFrequency(60)).toBeCloseTo(261.63, 2);
  });

  it("lasts at least 20 ms: 0.01 beat at 120 BPM is 0.02 s", () => {
    const [voice] = windowVoices([note(60, 0, 0.01)], timing, {
      from: 10,
      to: 11,
    });
    expect(voice.duration).toBe(0.02);
  });

  it("holds a note that starts on the window's start and not one on its end", () => {
    const notes = [note(60, 0), note(62, 1)];
    const times = windowVoices(notes, timing, { from: 10, to: 10.5 }).map(
      (v) => v.time,
    );
    expect(times).toEqual([10]);
  });

  it("plays every note of every pass once when tick windows follow each other", () => {
    const notes = [note(60, 7.9), note(62, 0), note(64, 3.3, 0.5), note(65, 5)];
    const whole = windowVoices(notes, timing, { from: 0, to: 30 });
    const ticked = [];
    for (let until = -Infinity, tick = 0; tick < 300; tick++) {
      const window = nextWindow(until, tick / 10, 30);
      ticked.push(...windowVoices(notes, timing, window));
      until = Math.max(until, window.to);
    }
    expect(whole).toHaveLength(20);
    expect(ticked.map((v) => v.time).sort((a, b) => a - b)).toEqual(
      whole.map((v) => v.time).sort((a, b) => a - b),
    );
  });

  it("crosses into the next pass and never plays before pass 0", () => {
    const notes = [note(60, 0), note(67, 7.8)];
    expect(
      windowVoices(notes, timing, { from: 0, to: 14.2 }).map((v) => v.time),
    ).toEqual([10, 13.9, 14]);
  });

  it("starts a loop at beat 6 with the notes from 60 ms before it, leaving the earlier ones to the next pass", () => {
    const notes = [
      note(60, 0),
      note(62, 5.8),
      note(64, 5.9),
      note(65, 6),
      note(67, 7),
    ];
    const started = loopTiming(0, 120, 4, 6);
    const first = windowVoices(notes, started, nextWindow(-Infinity, 0));
    expect(first.map((v) => v.frequency)).toEqual([64, 65].map(pitchFrequency));
    const next = windowVoices(notes, started, { from: 0.3, to: 13 });
    expect(next.map((v) => v.frequency)).toEqual(
      [67, 60, 62, 64, 65, 67].map(pitchFrequency),
    );
  });
});

describe("a loop of no length", () => {
  it("has no voices and no kicks", () => {
    const empty = { ...timing, loopBeats: 0, passLength: 0 };
    const window = { from: 20, to: 20.3 };
    expect(windowVoices([note(60, 0)], empty, window)).toEqual([]);
    expect(windowKicks(empty, window)).toEqual([]);
  });
});

describe("kicks and ducking", () => {
  it("kick on every beat of every pass inside the window", () => {
    expect(windowKicks(timing, { from: 12.2, to: 15.2 })).toEqual([
      12.5, 13, 13.5, 14, 14.5, 15,
    ]);
  });

  it("kick not before pass 0", () => {
    expect(windowKicks(timing, { from: 0, to: 10.6 })).toEqual([10, 10.5]);
  });

  it("duck for 0.25 s at 120 BPM and 0.6 beats when faster", () => {
    expect(duckTime(0.5)).toBe(0.25);
    expect(duckTime(60 / 174)).toBeCloseTo(0.2069, 4);
  });
});
