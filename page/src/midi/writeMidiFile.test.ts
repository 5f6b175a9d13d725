import fc from "fast-check";
import { parseMidi, type MidiEvent } from "midi-file";
import { describe, expect, it } from "vitest";
import { cleanNotes } from "../music/cleanNotes";
import { generators } from "../music/generators";
import type { Note } from "../music/notes";
import { partIds } from "../music/parts";
import { scaleIds } from "../music/scales";
import { mulberry32 } from "../test/random";
import { writeMidiFile, writeMultiTrackMidiFile } from "./writeMidiFile";

const hex = (text: string) => text.split(" ").map((b) => parseInt(b, 16));
const header = (nameBytes: string, tempo: string) =>
  `00 FF 03 ${nameBytes} 00 FF 51 03 ${tempo} 00 FF 58 04 04 02 18 08`;

describe("writeMidiFile", () => {
  it("writes one note at 120 BPM as the expected 55 bytes", () => {
    const bytes = writeMidiFile([{ p: 60, s: 0, d: 1, v: 100 }], {
      bpm: 120,
      bars: 2,
      name: "A",
    });
    expect([...bytes]).toEqual(
      hex(
        "4D 54 68 64 00 00 00 06 00 00 00 01 00 60 4D 54 72 6B 00 00 00 21 " +
          "00 FF 03 01 41 00 FF 51 03 07 A1 20 00 FF 58 04 04 02 18 08 " +
          "00 90 3C 64 60 80 3C 00 85 20 FF 2F 00",
      ),
    );
  });

  it("switches a re-struck pitch off before it sounds again and lets a very short note last a tick", () => {
    const notes: Note[] = [
      { p: 60, s: 0, d: 0.5, v: 100 },
      { p: 60, s: 0.5, d: 0.5, v: 90 },
      { p: 64, s: 0.5, d: 0.001, v: 80 },
    ];
    const bytes = writeMidiFile(notes, { bpm: 142, bars: 2, name: "" });
    const track = bytes.slice(22);
    expect([...track]).toEqual(
      hex(
        `${header("00", "06 72 87")} 00 90 3C 64 30 80 3C 00 00 90 3C 5A 00 90 40 50 ` +
          "01 80 40 00 2F 80 3C 00 85 20 FF 2F 00",
      ),
    );
  });

  it("pads an empty 4-bar pattern to 1536 ticks", () => {
    const bytes = writeMidiFile([], { bpm: 120, bars: 4, name: "" });
    expect([...bytes.slice(14)]).toEqual(
      hex(`4D 54 72 6B 00 00 00 18 ${header("00", "07 A1 20")} 8C 00 FF 2F 00`),
    );
  });

  it("writes a name in UTF-8 and counts its length in bytes", () => {
    const name = "Säge · 低音";
    const utf8 = [...new TextEncoder().encode(name)];
    expect([name.length, utf8.length]).toEqual([9, 15]);
    const bytes = writeMidiFile([], { bpm: 120, bars: 2, name });
    expect([...bytes.slice(22, 22 + 4 + utf8.length)]).toEqual([
      0x00,
      0xff,
      0x03,
      15,
      ...utf8,
    ]);
  });

  it("writes a name of 200 bytes with a two-byte length", () => {
    const bytes = writeMidiFile([], {
      bpm: 120,
      bars: 2,
      name: "x".repeat(200),
    });
    expect([...bytes.slice(22, 27)]).toEqual([0x00, 0xff, 0x03, 0x81, 0x48]);
  });

  it.each<[number, string]>([
    [NaN, "07 A1 20"],
    [Infinity, "07 A1 20"],
    [-Infinity, "07 A1 20"],
    [0, "FF FF FF"],
    [-120, "00 00 01"],
    [1e9, "00 00 01"],
  ])("writes a tempo of %s BPM as %s", (bpm, tempo) => {
    const bytes = writeMidiFile([], { bpm, bars: 2, name: "" });
    expect([...bytes.slice(22, 22 + 3 + 8)]).toEqual(
      hex(`00 FF 03 00 00 FF 51 03 ${tempo}`),
    );
  });

  it("does not change the notes it is given", () => {
    const notes = [
      { p: 60, s: 1, d: 0.5, v: 100 },
      { p: 59, s: 0, d: 0.5, v: 100 },
    ];
    const copy = structuredClone(notes);
    writeMidiFile(notes, { bpm: 120, bars: 2, name: "" });
    expect(notes).toEqual(copy);
  });
});

interface TickNote {
  p: number;
  on: number;
  off: number;
  v: number;
}

function expectedTicks(notes: readonly Note[]): TickNote[] {
  return notes.map((n) => {
    const on = Math.round(n.s * 96);
    return {
      p: n.p,
      on,
      off: Math.max(on + 1, Math.round((n.s + n.d) * 96)),
      v: n.v,
    };
  });
}

// Pairs each note-off with the earliest open note-on of its pitch, as a sequencer would.
function notesFromEvents(events: MidiEvent[]): {
  notes: TickNote[];
  end: number;
} {
  const open = new Map<number, { on: number; v: number }[]>();
  const notes: TickNote[] = [];
  let tick = 0;
  for (const event of events) {
    tick += event.deltaTime;
    if (event.type === "noteOn") {
      expect(event.running).toBeUndefined();
      expect(event.channel).toBe(0);
      open.set(event.noteNumber, [
        ...(open.get(event.noteNumber) ?? []),
        { on: tick, v: event.velocity },
      ]);
    } else if (event.type === "noteOff") {
      const [first, ...rest] = open.get(event.noteNumber) ?? [];
      expect(first).toBeDefined();
      open.set(event.noteNumber, rest);
      notes.push({ p: event.noteNumber, on: first.on, off: tick, v: first.v });
    }
  }
  expect([...open.values()].flat()).toEqual([]);
  return { notes, end: tick };
}

const byOnThenPitch = (a: TickNote, b: TickNote) => a.on - b.on || a.p - b.p;

describe("writeMidiFile read back by an independent parser", () => {
  it.each(partIds)(
    "gives back every %s note at 96 ticks per quarter",
    (part) => {
      const random = mulberry32(part.length * 1000 + 1);
      for (let round = 0; round < 24; round++) {
        const bars = [2, 4, 8, 16][round % 4];
        const request = { root: round % 12, scale: scaleIds[round % 4], bars };
        const notes = cleanNotes(generators[part](request, random), bars * 4);
        const bpm = 60 + round * 6.25;
        const midi = parseMidi(
          writeMidiFile(notes, { bpm, bars, name: `${part} ${round}` }),
        );

        expect(midi.header).toMatchObject({
          format: 0,
          numTracks: 1,
          ticksPerBeat: 96,
        });
        expect(midi.tracks).toHaveLength(1);
        const [name, tempo, signature] = midi.tracks[0];
        expect(name).toMatchObject({
          type: "trackName",
          text: `${part} ${round}`,
        });
        expect(tempo).toMatchObject({
          type: "setTempo",
          microsecondsPerBeat: Math.round(60_000_000 / bpm),
        });
        expect(signature).toMatchObject({
          type: "timeSignature",
          numerator: 4,
          denominator: 4,
        });

        const { notes: read, end } = notesFromEvents(midi.tracks[0]);
        expect(read.sort(byOnThenPitch)).toEqual(
          expectedTicks(notes).sort(byOnThenPitch),
        );
        expect(end).toBe(bars * 384);
        expect(midi.tracks[0].at(-1)?.type).toBe("endOfTrack");
      }
    },
  );
});

describe("writeMidiFile on any cleaned note list", () => {
  const anyNumber = fc.oneof(
    fc.double({ min: -1, max: 140, noNaN: true }),
    fc.integer({ min: 0, max: 127 }),
    fc.double(),
  );
  const looseNote = fc.record({
    p: anyNumber,
    s: fc.oneof(fc.double({ min: -1, max: 70, noNaN: true }), anyNumber),
    d: fc.oneof(fc.double({ min: 0, max: 8, noNaN: true }), anyNumber),
    v: anyNumber,
  });

  it("gives a file that an independent parser reads back as the same notes", () => {
    fc.assert(
      fc.property(
        fc.array(looseNote, { maxLength: 60 }),
        fc.constantFrom(2, 4, 8, 16),
        // From 4 BPM up: the tempo event holds at most 16777215 µs, about 3.6 BPM.
        fc.double({ min: 4, max: 1000, noNaN: true }),
        fc.string({ unit: "grapheme", maxLength: 40 }),
        (loose, bars, bpm, name) => {
          const notes = cleanNotes(loose, bars * 4);
          const midi = parseMidi(writeMidiFile(notes, { bpm, bars, name }));
          expect(midi.header).toMatchObject({
            format: 0,
            numTracks: 1,
            ticksPerBeat: 96,
          });
          const [title, tempo] = midi.tracks[0];
          // The parser reads text byte by byte; the file holds UTF-8.
          const text = title.type === "trackName" ? title.text : "";
          const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
          expect(new TextDecoder().decode(bytes)).toBe(name);
          expect(tempo).toMatchObject({
            type: "setTempo",
            microsecondsPerBeat: Math.round(60_000_000 / bpm),
          });
          const { notes: read, end } = notesFromEvents(midi.tracks[0]);
          expect(read.sort(byOnThenPitch)).toEqual(
            expectedTicks(notes).sort(byOnThenPitch),
          );
          expect(end).toBe(bars * 384);
        },
      ),
      { numRuns: 300 },
    );
  });
});

describe("writeMultiTrackMidiFile", () => {
  it("writes two parts at 120 BPM as the expected bytes", () => {
    const bytes = writeMultiTrackMidiFile(
      [
        { name: "B", notes: [{ p: 60, s: 0, d: 1, v: 100 }], channel: 1 },
        { name: "C", notes: [{ p: 36, s: 1, d: 0.5, v: 90 }], channel: 10 },
      ],
      { bpm: 120, bars: 2, name: "A" },
    );
    expect([...bytes]).toEqual(
      hex(
        "4D 54 68 64 00 00 00 06 00 01 00 03 00 60 " +
          `4D 54 72 6B 00 00 00 19 ${header("01 41", "07 A1 20")} 86 00 FF 2F 00 ` +
          "4D 54 72 6B 00 00 00 12 00 FF 03 01 42 00 90 3C 64 60 80 3C 00 85 20 FF 2F 00 " +
          "4D 54 72 6B 00 00 00 12 00 FF 03 01 43 60 99 24 5A 30 89 24 00 84 70 FF 2F 00",
      ),
    );
  });

  it("reads back through midi-file with every part on its channel and every track at full length", () => {
    const parts = (["bass", "arp", "chords"] as const).map((part, i) => ({
      name: `${part} part`,
      notes: cleanNotes(
        generators[part]({ root: 9, scale: "minor", bars: 4 }, mulberry32(i)),
        16,
      ),
      channel: [1, 5, 16][i],
    }));
    const midi = parseMidi(
      writeMultiTrackMidiFile(parts, { bpm: 128, bars: 4, name: "A stack #1" }),
    );
    expect(midi.header).toEqual({ format: 1, numTracks: 4, ticksPerBeat: 96 });
    expect(midi.tracks[0].map((e) => e.type)).toEqual([
      "trackName",
      "setTempo",
      "timeSignature",
      "endOfTrack",
    ]);
    expect(midi.tracks[0][0]).toMatchObject({ text: "A stack #1" });
    for (const [i, part] of parts.entries()) {
      const track: MidiEvent[] = midi.tracks[i + 1];
      expect(track[0]).toMatchObject({ type: "trackName", text: part.name });
      const ons = track.filter((e) => e.type === "noteOn");
      expect(ons).toHaveLength(part.notes.length);
      expect(
        ons.every((e) => "channel" in e && e.channel === part.channel - 1),
      ).toBe(true);
      expect(ons.map((e) => ("noteNumber" in e ? e.noteNumber : -1))).toEqual(
        part.notes.map((n) => n.p),
      );
    }
    for (const track of midi.tracks)
      expect(track.reduce((sum, e) => sum + e.deltaTime, 0)).toBe(16 * 96);
  });
});
