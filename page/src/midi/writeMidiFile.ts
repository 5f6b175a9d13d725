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

/**
 * The notes as a format-0 Standard MIDI File at 96 ticks per quarter: track name, tempo,
 * 4/4, then a note-on and a note-off per note on channel 1, the track ending exactly at
 * bars × 4 beats so a host places and loops it at its true length.
 */
export function writeMidiFile(
  notes: readonly Note[],
  info: MidiFileInfo,
): Uint8Array<ArrayBuffer> {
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

  const name = new TextEncoder().encode(info.name);
  // prettier-ignore
  const track: number[] = [
    0x00, 0xff, 0x03, ...encodeVlq(name.length), ...name,
    0x00, 0xff, 0x51, 0x03, ...tempoBytes(info.bpm),
    0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
  ];
  let lastTick = 0;
  for (const event of events) {
    for (const byte of encodeVlq(event.tick - lastTick)) track.push(byte);
    track.push(event.on ? 0x90 : 0x80, event.pitch, event.velocity);
    lastTick = event.tick;
  }
  const endTick = info.bars * 4 * ticksPerQuarter;
  track.push(...encodeVlq(Math.max(0, endTick - lastTick)), 0xff, 0x2f, 0x00);

  // prettier-ignore
  const chunkHeaders = [
    0x4d, 0x54, 0x68, 0x64, ...uint32(6), 0x00, 0x00, 0x00, 0x01, 0x00, ticksPerQuarter,
    0x4d, 0x54, 0x72, 0x6b, ...uint32(track.length),
  ];
  const file = new Uint8Array(chunkHeaders.length + track.length);
  file.set(chunkHeaders);
  file.set(track, chunkHeaders.length);
  return file;
}
