import { describe, expect, it } from "vitest";
import type { Note } from "../../music/notes";
import {
  duckTime,
  loopPosition,
  loopTiming,
  nextPassDue,
  passIndexAt,
  passKicks,
  passStart,
  passVoices,
  pitchFrequency,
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

describe("passes", () => {
  it("index the running pass and never go below 0", () => {
    const timing = loopTiming(0, 120, 4, 0);
    expect(passIndexAt(timing, 0)).toBe(0);
    expect(passIndexAt(timing, 8.06)).toBe(1);
    expect(passStart(timing, 2)).toBeCloseTo(16.06, 12);
  });

  it("start a mid-loop preview in the pass that holds the start beat", () => {
    const timing = loopTiming(0, 120, 4, 6);
    expect(passIndexAt(timing, 0)).toBe(0);
    expect(passStart(timing, 0)).toBeCloseTo(-2.94, 12);
  });

  it("schedule the next pass within 0.3 s of its start, not earlier", () => {
    const timing = loopTiming(0, 120, 4, 0);
    expect(nextPassDue(timing, 0, 7.76)).toBe(false);
    expect(nextPassDue(timing, 0, 7.77)).toBe(true);
  });
});

describe("passVoices", () => {
  it("plays each note at its beat with its frequency, length and velocity", () => {
    expect(
      passVoices([note(69, 1, 2, 127), note(60, 2, 1, 64)], 10, 0.5, 10),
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
    expect(passVoices([note(60, 0, 0.01)], 0, 0.5, 0)[0].duration).toBe(0.02);
  });

  it("skips notes whose time has gone by, so starting at beat 6 leaves the earlier ones to the next pass", () => {
    const notes = [
      note(60, 0),
      note(62, 5.8),
      note(64, 5.9),
      note(65, 6),
      note(67, 7),
    ];
    const timing = loopTiming(0, 120, 4, 6);
    const voices = passVoices(notes, passStart(timing, 0), timing.spb, 0);
    expect(voices.map((v) => v.frequency)).toEqual(
      [64, 65, 67].map(pitchFrequency),
    );
    const next = passVoices(notes, passStart(timing, 1), timing.spb, 5);
    expect(next).toHaveLength(5);
  });
});

describe("kicks and ducking", () => {
  it("schedule 8 kicks per 2-bar pass, one per beat", () => {
    expect(passKicks(8, 4, 0.5, 4)).toEqual([4, 4.5, 5, 5.5, 6, 6.5, 7, 7.5]);
  });

  it("skip kicks already gone by", () => {
    expect(passKicks(8, 4, 0.5, 5.2)).toEqual([5.5, 6, 6.5, 7, 7.5]);
  });

  it("duck for 0.25 s at 120 BPM and 0.6 beats when faster", () => {
    expect(duckTime(0.5)).toBe(0.25);
    expect(duckTime(60 / 174)).toBeCloseTo(0.2069, 4);
  });
});
