import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { cleanNotes } from "../music/cleanNotes";
import { generators } from "../music/generators";
import type { Note } from "../music/notes";
import { scaleIds } from "../music/scales";
import { mulberry32 } from "../test/random";
import { readMidiFile } from "./readMidiFile";
import { writeMidiFile, writeMultiTrackMidiFile } from "./writeMidiFile";

const hex = (text: string) =>
  text
    .trim()
    .split(/\s+/)
    .map((byte) => parseInt(byte, 16));
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));
const uint32 = (n: number) => [
  n >>> 24,
  (n >>> 16) & 255,
  (n >>> 8) & 255,
  n & 255,
];
const chunk = (id: string, body: number[]) => [
  ...ascii(id),
  ...uint32(body.length),
  ...body,
];
/** A header chunk: format, track count and division as four hex digits each. */
const header = (format: number, tracks: number, division = "00 60") =>
  chunk("MThd", [0, format, 0, tracks, ...hex(division)]);
const file = (...parts: number[][]) => new Uint8Array(parts.flat());
const track = (events: string) => chunk("MTrk", hex(events));
const endOfTrack = "00 FF 2F 00";

describe("readMidiFile reads back what the page writes", () => {
  it.each<[string, Note[], number, number]>([
    ["one note", [{ p: 60, s: 0, d: 1, v: 100 }], 2, 120],
    [
      "a chord and a re-struck pitch",
      [
        { p: 57, s: 0, d: 2, v: 90 },
        { p: 60, s: 0, d: 2, v: 91 },
        { p: 64, s: 0, d: 2, v: 92 },
        { p: 60, s: 2, d: 0.25, v: 1 },
        { p: 60, s: 2.25, d: 0.75, v: 127 },
      ],
      2,
      142,
    ],
    [
      "notes late in eight bars",
      [
        { p: 36, s: 19.5, d: 0.5, v: 110 },
        { p: 127, s: 31.75, d: 0.25, v: 64 },
      ],
      8,
      128,
    ],
  ])("%s", (_, notes, bars, bpm) => {
    const bytes = writeMidiFile(notes, { bpm, bars, name: "Night drive" });
    expect(readMidiFile(bytes)).toEqual({
      notes,
      bars,
      bpm,
      name: "Night drive",
    });
  });

  it("gives generated patterns back to the tick, with the page's tempo", () => {
    const random = mulberry32(7);
    for (const [i, part] of (
      ["lead", "acid", "bass", "chords", "drums"] as const
    ).entries()) {
      const bars = [2, 4, 8, 16, 4][i];
      const request = { root: i, scale: scaleIds[i % 4], bars };
      const notes = cleanNotes(generators[part](request, random), bars * 4);
      const result = readMidiFile(
        writeMidiFile(notes, { bpm: 142, bars, name: part }),
      );
      if ("error" in result) throw new Error(result.error);
      expect(result.bpm).toBe(142);
      expect(result.name).toBe(part);
      expect(result.bars).toBeLessThanOrEqual(bars);
      const sorted = [...notes].sort((a, b) => a.s - b.s || a.p - b.p);
      expect(result.notes).toHaveLength(sorted.length);
      result.notes.forEach((note, n) => {
        const original = sorted[n];
        expect(note.p).toBe(original.p);
        expect(note.v).toBe(original.v);
        expect(Math.abs(note.s - original.s)).toBeLessThanOrEqual(1 / 192);
        expect(
          Math.abs(note.s + note.d - (original.s + original.d)),
        ).toBeLessThanOrEqual(1 / 96);
      });
    }
  });

  it("merges a multi-track file's parts and takes the file's name from its first track", () => {
    const bytes = writeMultiTrackMidiFile(
      [
        { name: "bass", notes: [{ p: 33, s: 1, d: 0.5, v: 100 }], channel: 2 },
        {
          name: "drums",
          notes: [
            { p: 36, s: 0, d: 0.25, v: 127 },
            { p: 33, s: 1, d: 1, v: 90 },
          ],
          channel: 10,
        },
      ],
      { bpm: 125, bars: 4, name: "A stack #1" },
    );
    expect(readMidiFile(bytes)).toEqual({
      notes: [
        { p: 36, s: 0, d: 0.25, v: 127 },
        { p: 33, s: 1, d: 0.5, v: 100 },
        { p: 33, s: 1, d: 1, v: 90 },
      ],
      bars: 2,
      bpm: 125,
      name: "A stack #1",
    });
  });
});

describe("readMidiFile on hand-made files", () => {
  it("follows running status and takes a note-on of velocity 0 as an off", () => {
    const bytes = file(
      header(0, 1),
      track(
        `00 90 3C 64  60 3E 50  60 3C 00  00 3E 00  00 C0 05  00 06  00 90 3F 7F  30 3F 00 ${endOfTrack}`,
      ),
    );
    expect(readMidiFile(bytes)).toEqual({
      notes: [
        { p: 60, s: 0, d: 2, v: 100 },
        { p: 62, s: 1, d: 1, v: 80 },
        { p: 63, s: 2, d: 0.5, v: 127 },
      ],
      bars: 2,
      bpm: null,
      name: "",
    });
  });

  it("ends a note never switched off with its track, and ignores an off without an on", () => {
    const bytes = file(
      header(0, 1),
      track(`00 80 30 40  00 92 40 70  8A 40 FF 2F 00`),
    );
    const result = readMidiFile(bytes);
    expect(result).toMatchObject({
      notes: [{ p: 64, s: 0, d: 14, v: 112 }],
      bars: 4,
    });
  });

  it("keeps the same pitch on two channels apart and pairs repeated ons first in, first out", () => {
    const bytes = file(
      header(0, 1),
      track(
        `00 90 3C 10  00 91 3C 20  30 90 3C 30  30 81 3C 00  30 80 3C 00  30 80 3C 00 ${endOfTrack}`,
      ),
    );
    expect(readMidiFile(bytes)).toMatchObject({
      notes: [
        { p: 60, s: 0, d: 1.5, v: 16 },
        { p: 60, s: 0, d: 1, v: 32 },
        { p: 60, s: 0.5, d: 1.5, v: 48 },
      ],
    });
  });

  it("reads format 1 with two tracks at 480 ticks, the first tempo and name winning, other events and chunks skipped", () => {
    const bytes = file(
      header(1, 2, "01 E0"),
      track(
        `00 FF 03 04 53 6F 6E 67  00 FF 51 03 07 A1 20  00 FF 58 04 04 02 18 08 ${endOfTrack}`,
      ),
      chunk("XYZW", [1, 2, 3]),
      track(
        `00 FF 03 04 4B 69 63 6B  00 FF 51 03 0F 42 40  00 F0 03 7E 7F F7  00 B1 07 64  00 E1 00 40
         00 91 24 64  00 99 24 7F  81 70 89 24 00  81 70 81 24 40  81 70 A1 24 30 ${endOfTrack}`,
      ),
    );
    expect(readMidiFile(bytes)).toEqual({
      notes: [
        { p: 36, s: 0, d: 1, v: 100 },
        { p: 36, s: 0, d: 0.5, v: 127 },
      ],
      bars: 2,
      bpm: 120,
      name: "Song",
    });
  });

  it.each([
    ["goes past 16 bars", `00 90 3C 64  84 E0 00 80 3C 00`, 16],
    ["ends exactly at 2 bars", `00 90 3C 64  86 00 80 3C 00`, 2],
    ["ends a tick after 2 bars", `00 90 3C 64  86 01 80 3C 00`, 4],
    ["has no notes", ``, 2],
  ])("gives a file that %s its length", (_, events, bars) => {
    const result = readMidiFile(
      file(header(0, 1), track(`${events} ${endOfTrack}`)),
    );
    expect(result).toMatchObject({ bars });
  });

  const good = [
    ...writeMidiFile([{ p: 60, s: 0, d: 1, v: 100 }], {
      bpm: 120,
      bars: 2,
      name: "A",
    }),
  ];

  it.each<[string, number[], string]>([
    ["an empty file", [], "truncated"],
    ["a RIFF header", [...ascii("RIFF"), ...good.slice(4)], "not a MIDI file"],
    [
      "a header of length 7",
      [
        ...header(0, 1).slice(0, 7),
        7,
        0,
        0,
        0,
        1,
        0,
        0x60,
        0,
        ...good.slice(14),
      ],
      "the header is not six bytes long",
    ],
    [
      "format 2",
      [...header(2, 1), ...good.slice(14)],
      "format 2 is not supported",
    ],
    [
      "format 0 with two tracks",
      [...header(0, 2), ...good.slice(14), ...good.slice(14)],
      "a format 0 file must have one track",
    ],
    [
      "an SMPTE division",
      [...header(0, 1, "E7 28"), ...good.slice(14)],
      "SMPTE timing is not supported",
    ],
    [
      "a division of 0",
      [...header(0, 1, "00 00"), ...good.slice(14)],
      "zero ticks per quarter note",
    ],
    [
      "a missing track",
      [...header(1, 2), ...good.slice(14)],
      "the header names 2 tracks but the file has 1",
    ],
    [
      "an over-long delta",
      [...header(0, 1), ...track(`81 81 81 81 00 90 3C 64 ${endOfTrack}`)],
      "a variable-length quantity is longer than four bytes",
    ],
    [
      "a delta cut by its chunk",
      [...header(0, 1), ...track(`00 90 3C 64 81`)],
      "truncated",
    ],
    [
      "a meta length past the chunk",
      [...header(0, 1), ...track(`00 FF 03 7F 41 41`)],
      "truncated",
    ],
    [
      "a sysex length past the chunk",
      [...header(0, 1), ...track(`00 F0 05 7E 7F`)],
      "truncated",
    ],
    [
      "a chunk length past the file",
      [...header(0, 1), ...ascii("MTrk"), 0, 0, 1, 0, ...hex(endOfTrack)],
      "truncated",
    ],
    ["a note cut short", [...header(0, 1), ...track(`00 90 3C`)], "truncated"],
    [
      "a data byte first",
      [...header(0, 1), ...track(`00 3C 64 ${endOfTrack}`)],
      "a data byte without a status",
    ],
    [
      "running status after a meta event",
      [
        ...header(0, 1),
        ...track(`00 90 3C 64 00 FF 01 00 00 3C 00 ${endOfTrack}`),
      ],
      "a data byte without a status",
    ],
    [
      "a status in place of data",
      [...header(0, 1), ...track(`00 90 3C 90 ${endOfTrack}`)],
      "a status byte where data was expected",
    ],
    [
      "a system common status",
      [...header(0, 1), ...track(`00 F2 00 00 ${endOfTrack}`)],
      "an unknown status byte",
    ],
    [
      "a tempo of two bytes",
      [...header(0, 1), ...track(`00 FF 51 02 07 A1 ${endOfTrack}`)],
      "a tempo event is not three bytes long",
    ],
    [
      "a tempo of zero",
      [...header(0, 1), ...track(`00 FF 51 03 00 00 00 ${endOfTrack}`)],
      "a tempo event of zero",
    ],
    [
      "events after the end",
      [...header(0, 1), ...track(`${endOfTrack} 00 90 3C 64`)],
      "events after the end of a track",
    ],
    ["a half chunk header after the track", [...good, 0x4d, 0x54], "truncated"],
  ])("refuses %s", (_, bytes, error) => {
    expect(readMidiFile(new Uint8Array(bytes))).toEqual({ error });
  });

  it("refuses every file cut short of its end", () => {
    for (let length = 0; length < good.length; length++)
      expect(
        readMidiFile(new Uint8Array(good.slice(0, length))),
      ).toHaveProperty("error");
  });
});

describe("readMidiFile never throws", () => {
  const valid = writeMidiFile(
    [
      { p: 60, s: 0, d: 1, v: 100 },
      { p: 64, s: 1.5, d: 0.5, v: 80 },
    ],
    { bpm: 142, bars: 2, name: "A lead" },
  );

  it("on random bytes, with or without a MIDI header", () => {
    fc.assert(
      fc.property(
        fc.boolean(),
        fc.uint8Array({ maxLength: 200 }),
        (withHeader, body) => {
          const bytes = withHeader
            ? new Uint8Array([...valid.slice(0, 22), ...body])
            : body;
          const result = readMidiFile(bytes);
          expect("error" in result || "notes" in result).toBe(true);
        },
      ),
      { numRuns: 500 },
    );
  });

  it("on a written file with bytes changed", () => {
    fc.assert(
      fc.property(
        fc.array(
          fc.tuple(
            fc.nat({ max: valid.length - 1 }),
            fc.integer({ min: 0, max: 255 }),
          ),
          {
            minLength: 1,
            maxLength: 4,
          },
        ),
        (changes) => {
          const bytes = valid.slice();
          for (const [at, value] of changes) bytes[at] = value;
          const result = readMidiFile(bytes);
          expect("error" in result || "notes" in result).toBe(true);
        },
      ),
      { numRuns: 500 },
    );
  });
});
