import type { Note } from "../music/notes";
import { encodeVlq } from "./vlq";

/** Ticks per quarter note of every file the page writes. */
export const ticksPerQuarter = 96;

/** What a file needs besides its notes: the tempo in force, the length in bars and the track name. */
export interface MidiFileInfo {
  bpm: number;
  bars: number;
  name: string;
}

interface NoteEvent {
  tick: number;
  on: boolean;
  pitch: number;
  velocity: number;
}

function uint32(value: number): number[] {
  return [
    (value >>> 24) & 0xff,
    (value >>> 16) & 0xff,
    (value >>> 8) & 0xff,
    value & 0xff,
  ];
}

// Microseconds per quarter note must fit the tempo event's three bytes; the page
// only ever passes a positive finite tempo, so the clamp guards against nonsense only.
// An infinite tempo is no tempo, like NaN: it would otherwise come out as 1 µs per quarter.
function tempoBytes(bpm: number): number[] {
  const tempo = Number.isFinite(bpm)
    ? Math.min(0xffffff, Math.max(1, Math.round(60_000_000 / bpm)))
    : 500_000;
  return [(tempo >> 16) & 0xff, (tempo >> 8) & 0xff, tempo & 0xff];
}

/** The meta event that names a track, at delta 0. */
function trackNameEvent(name: string): number[] {
  const bytes = new TextEncoder().encode(name);
  return [0x00, 0xff, 0x03, ...encodeVlq(bytes.length), ...bytes];
}

/** Tempo and 4/4, at delta 0. */
function tempoAndMeterEvents(bpm: number): number[] {
  // prettier-ignore
  return [
    0x00, 0xff, 0x51, 0x03, ...tempoBytes(bpm),
    0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
  ];
}

/**
 * A track's events: the leading meta events, then a note-on and a note-off per note on
 * the channel (0..15), then the end of the track exactly at `endTick`.
 */
function trackEvents(
  leading: readonly number[],
  notes: readonly Note[],
  channel: number,
  endTick: number,
): number[] {
  const events: NoteEvent[] = [];
  for (const note of notes) {
    const on = Math.round(note.s * ticksPerQuarter);
    // Every note lasts at least a tick, however short it was.
    const off = Math.max(
      on + 1,
      Math.round((note.s + note.d) * ticksPerQuarter),
    );
    events.push({ tick: on, on: true, pitch: note.p, velocity: note.v });
    events.push({ tick: off, on: false, pitch: note.p, velocity: 0 });
  }
  // Offs before ons at one tick, so a re-struck pitch is released before it sounds
  // again; the sort is stable, so ties keep note order.
  events.sort((a, b) => a.tick - b.tick || Number(a.on) - Number(b.on));

  const track = [...leading];
  let lastTick = 0;
  for (const event of events) {
    for (const byte of encodeVlq(event.tick - lastTick)) track.push(byte);
    track.push((event.on ? 0x90 : 0x80) | channel, event.pitch, event.velocity);
    lastTick = event.tick;
  }
  track.push(...encodeVlq(Math.max(0, endTick - lastTick)), 0xff, 0x2f, 0x00);
  return track;
}

/** A whole file: the header chunk of the format and track count, then one chunk per track. */
function midiFile(
  format: 0 | 1,
  tracks: readonly number[][],
): Uint8Array<ArrayBuffer> {
  // prettier-ignore
  const bytes = [
    0x4d, 0x54, 0x68, 0x64, ...uint32(6), 0x00, format,
    (tracks.length >> 8) & 0xff, tracks.length & 0xff, 0x00, ticksPerQuarter,
  ];
  for (const track of tracks)
    bytes.push(0x4d, 0x54, 0x72, 0x6b, ...uint32(track.length), ...track);
  return new Uint8Array(bytes);
}

/**
 * The notes as a format-0 Standard MIDI File at 96 ticks per quarter: track name, tempo,
 * 4/4, then a note-on and a note-off per note on channel 1, the track ending exactly at
 * bars × 4 beats so a host places and loops it at its true length.
 */
export function writeMidiFile(
  notes: readonly Note[],
  info: MidiFileInfo,
): Uint8Array<ArrayBuffer> {
  const leading = [
    ...trackNameEvent(info.name),
    ...tempoAndMeterEvents(info.bpm),
  ];
  const endTick = info.bars * 4 * ticksPerQuarter;
  return midiFile(0, [trackEvents(leading, notes, 0, endTick)]);
}

/** One track of a multi-track file: its name, its notes and its MIDI channel (1..16). */
export interface MidiTrack {
  name: string;
  notes: readonly Note[];
  channel: number;
}

/**
 * Several parts as a format-1 Standard MIDI File at 96 ticks per quarter: track 0 holds
 * the file's name, the tempo and 4/4; then one track per part, in the given order, with
 * its name and its notes on its channel. Every track ends exactly at bars × 4 beats.
 */
export function writeMultiTrackMidiFile(
  tracks: readonly MidiTrack[],
  info: MidiFileInfo,
): Uint8Array<ArrayBuffer> {
  const endTick = info.bars * 4 * ticksPerQuarter;
  const conductor = [
    ...trackNameEvent(info.name),
    ...tempoAndMeterEvents(info.bpm),
  ];
  return midiFile(1, [
    trackEvents(conductor, [], 0, endTick),
    ...tracks.map((track) =>
      trackEvents(
        trackNameEvent(track.name),
        track.notes,
        (track.channel - 1) & 0x0f,
        endTick,
      ),
    ),
  ]);
}
