import { barChoices } from "../music/parts";
import type { Note } from "../music/notes";
import { decodeVlq } from "./vlq";

/** What a Standard MIDI File gives the page: its notes in beats, a length, its tempo and its name. */
export interface MidiFileContent {
  notes: Note[];
  bars: number;
  /** The first tempo in the file, to hundredths of a BPM; null when it has none. */
  bpm: number | null;
  /** The first track name in the file; "" when it has none. */
  name: string;
}

// The reader is strict: a file it cannot read exactly is refused with a reason rather
// than half read, because it comes from anywhere on disk. Every length is checked
// against the bytes left before it is used, so no file makes it read past its end.

class MidiFileError extends Error {}

function fail(reason: string): never {
  throw new MidiFileError(reason);
}

/** Bytes read front to back, never past `end`. */
class ByteReader {
  constructor(
    private readonly bytes: Uint8Array,
    public at: number,
    private readonly end: number,
  ) {}

  get done(): boolean {
    return this.at >= this.end;
  }

  /** The reader of the next `count` bytes, which this reader skips. */
  take(count: number): ByteReader {
    if (count > this.end - this.at) fail("truncated");
    const part = new ByteReader(this.bytes, this.at, this.at + count);
    this.at += count;
    return part;
  }

  byte(): number {
    if (this.done) fail("truncated");
    return this.bytes[this.at++];
  }

  peek(): number {
    if (this.done) fail("truncated");
    return this.bytes[this.at];
  }

  /** A big-endian whole number of `count` bytes. */
  number(count: number): number {
    let value = 0;
    for (let i = 0; i < count; i++) value = value * 256 + this.byte();
    return value;
  }

  vlq(): number {
    const reading = decodeVlq(this.bytes, this.at, this.end);
    if ("error" in reading) fail(reading.error);
    this.at = reading.next;
    return reading.value;
  }

  ascii(count: number): string {
    return String.fromCharCode(...this.nextBytes(count));
  }

  /** The next `count` bytes, which this reader skips. */
  nextBytes(count: number): Uint8Array {
    const part = this.take(count);
    return this.bytes.subarray(part.at, part.end);
  }
}

/** What the tracks tell about the whole file: the first tempo and name seen. */
interface FileFacts {
  bpm: number | null;
  name: string | null;
}

interface OpenNote {
  tick: number;
  velocity: number;
  /** How many notes of the track started before this one. */
  order: number;
}

/** Notes of one track: note-ons waiting for their offs by channel and pitch, and notes ended. */
class TrackNotes {
  private readonly open = new Map<number, OpenNote[]>();
  private readonly ended: { order: number; note: Note }[] = [];
  private started = 0;

  constructor(private readonly ticksPerQuarter: number) {}

  start(key: number, tick: number, velocity: number): void {
    const note = { tick, velocity, order: this.started++ };
    const waiting = this.open.get(key);
    if (waiting === undefined) this.open.set(key, [note]);
    else waiting.push(note);
  }

  /** Ends the earliest note of that channel and pitch still sounding; an off without an on is ignored. */
  stop(key: number, tick: number): void {
    const first = this.open.get(key)?.shift();
    if (first !== undefined) this.add(key & 0x7f, first, tick);
  }

  /** Ends every note still sounding at the track's end. */
  stopAll(tick: number): void {
    for (const [key, waiting] of this.open)
      for (const note of waiting) this.add(key & 0x7f, note, tick);
    this.open.clear();
  }

  private add(pitch: number, note: OpenNote, offTick: number): void {
    // A note switched off at its own tick still sounds a tick, as the page writes it.
    const ticks = Math.max(1, offTick - note.tick);
    this.ended.push({
      order: note.order,
      note: {
        p: pitch,
        s: note.tick / this.ticksPerQuarter,
        d: ticks / this.ticksPerQuarter,
        v: note.velocity,
      },
    });
  }

  /** The notes in the order they started, whatever order they ended in. */
  inStartOrder(): Note[] {
    return [...this.ended]
      .sort((a, b) => a.order - b.order)
      .map(({ note }) => note);
  }
}

const endOfTrack = 0x2f;
const trackName = 0x03;
const setTempo = 0x51;

function readMeta(track: ByteReader, facts: FileFacts): number {
  const type = track.byte();
  const data = track.nextBytes(track.vlq());
  if (type === setTempo) {
    if (data.length !== 3) fail("a tempo event is not three bytes long");
    const microseconds = (data[0] << 16) | (data[1] << 8) | data[2];
    if (microseconds === 0) fail("a tempo event of zero");
    facts.bpm ??= Math.round(6_000_000_000 / microseconds) / 100;
  }
  if (type === trackName) facts.name ??= new TextDecoder().decode(data);
  return type;
}

/** The data bytes of a channel message, each checked to be below 128. */
function readData(track: ByteReader, status: number): number[] {
  const kind = status & 0xf0;
  const count = kind === 0xc0 || kind === 0xd0 ? 1 : 2;
  const data: number[] = [];
  for (let i = 0; i < count; i++) {
    const byte = track.byte();
    if (byte >= 0x80) fail("a status byte where data was expected");
    data.push(byte);
  }
  return data;
}

function readChannelMessage(
  track: ByteReader,
  status: number,
  tick: number,
  notes: TrackNotes,
): void {
  const [pitch, velocity] = readData(track, status);
  const kind = status & 0xf0;
  const key = ((status & 0x0f) << 7) | pitch;
  if (kind === 0x90 && velocity > 0) notes.start(key, tick, velocity);
  else if (kind === 0x80 || kind === 0x90) notes.stop(key, tick);
}

/** The notes of one track chunk, all channels together; tempo and name go to the facts. */
function readTrack(
  track: ByteReader,
  ticksPerQuarter: number,
  facts: FileFacts,
): Note[] {
  const notes = new TrackNotes(ticksPerQuarter);
  let tick = 0;
  let running = 0;
  while (!track.done) {
    tick += track.vlq();
    const status = track.peek() >= 0x80 ? track.byte() : running;
    if (status === 0) fail("a data byte without a status");
    if (status < 0xf0) {
      running = status;
      readChannelMessage(track, status, tick, notes);
      continue;
    }
    // System exclusive and meta events end running status.
    running = 0;
    if (status === 0xf0 || status === 0xf7) track.take(track.vlq());
    else if (status !== 0xff) fail("an unknown status byte");
    else if (readMeta(track, facts) === endOfTrack && !track.done)
      fail("events after the end of a track");
  }
  notes.stopAll(tick);
  return notes.inStartOrder();
}

interface Header {
  format: number;
  tracks: number;
  ticksPerQuarter: number;
}

function readHeader(file: ByteReader): Header {
  if (file.ascii(4) !== "MThd") fail("not a MIDI file");
  if (file.number(4) !== 6) fail("the header is not six bytes long");
  const format = file.number(2);
  const tracks = file.number(2);
  const division = file.number(2);
  if (format > 1) fail(`format ${format} is not supported`);
  if (format === 0 && tracks !== 1) fail("a format 0 file must have one track");
  if (division >= 0x8000) fail("SMPTE timing is not supported");
  if (division === 0) fail("zero ticks per quarter note");
  return { format, tracks, ticksPerQuarter: division };
}

/** The fewest bars of the page's lengths that hold every note, at most 16. */
function barsFor(notes: readonly Note[]): number {
  // A loop rather than Math.max(...): a file may hold more notes than a call has arguments.
  let end = 0;
  for (const note of notes) end = Math.max(end, note.s + note.d);
  return barChoices.find((bars) => bars * 4 >= end) ?? 16;
}

function readFile(bytes: Uint8Array): MidiFileContent {
  const file = new ByteReader(bytes, 0, bytes.length);
  const header = readHeader(file);
  const facts: FileFacts = { bpm: null, name: null };
  const trackNotes: Note[][] = [];
  while (!file.done) {
    const id = file.ascii(4);
    const chunk = file.take(file.number(4));
    // Chunks of other kinds may be added to the standard; readers skip them.
    if (id !== "MTrk") continue;
    trackNotes.push(readTrack(chunk, header.ticksPerQuarter, facts));
  }
  const tracks = trackNotes.length;
  if (tracks !== header.tracks)
    fail(`the header names ${header.tracks} tracks but the file has ${tracks}`);
  // Notes that start together on one pitch keep track order, then the order they began in.
  const notes = trackNotes.flat().sort((a, b) => a.s - b.s || a.p - b.p);
  return {
    notes,
    bars: barsFor(notes),
    bpm: facts.bpm,
    name: facts.name ?? "",
  };
}

/**
 * The notes of a Standard MIDI File of format 0 or 1 timed in ticks per quarter note,
 * in beats, all tracks and channels together; or why it cannot be read. A note-on of
 * velocity 0 is an off; a note never switched off ends with its track. The length is
 * the fewest of 2, 4, 8 or 16 bars of 4/4 that hold the last note's end (at most 16).
 * Never throws.
 */
export function readMidiFile(
  bytes: Uint8Array,
): MidiFileContent | { error: string } {
  try {
    return readFile(bytes);
  } catch (error) {
    if (error instanceof MidiFileError) return { error: error.message };
    throw error;
  }
}
