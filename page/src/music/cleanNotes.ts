import type { Note } from "./notes";

/** A note as it may arrive from a generator, a merge or an AI reply: any member may be missing or of the wrong type. */
export type LooseNote = { readonly [K in keyof Note]?: unknown };

// Only real numbers count: a text such as "60" from an AI reply is not a pitch.
function numberOr(value: unknown): number {
  return typeof value === "number" ? value : NaN;
}

// The double just below a positive one.
function previousDouble(value: number): number {
  const bits = new BigInt64Array(new Float64Array([value]).buffer);
  bits[0] -= 1n;
  return new Float64Array(bits.buffer)[0];
}

// The length from `start` that ends at `end` (start < end) and not after it: end - start
// may round so that start plus it lands one step past end, which would leave the two
// notes of one pitch overlapping by that step.
function lengthUntil(start: number, end: number): number {
  let length = end - start;
  while (start + length > end) length = previousDouble(length);
  return length;
}

/**
 * A new, valid pattern of length `lengthBeats`: whole pitches 0..127 and velocities 1..127,
 * every note inside the pattern, sorted by start then pitch, and no two notes of one pitch
 * sounding at once. Example: two pitch-60 notes at beat 1 keep only the first. A length
 * that is not a finite number above 0 holds no note, so the result is empty.
 */
export function cleanNotes(
  notes: readonly LooseNote[],
  lengthBeats: number,
): Note[] {
  // A NaN length would let every start through and turn every duration into NaN.
  if (!(Number.isFinite(lengthBeats) && lengthBeats > 0)) return [];
  const valid: Note[] = [];
  for (const note of notes) {
    // Adding 0 turns the -0 that Math.round gives for -0.5..-0 into a plain 0,
    // and a stored start of -0 into a plain 0 as well.
    const p = Math.round(numberOr(note.p)) + 0;
    const s = numberOr(note.s) + 0;
    const d = numberOr(note.d);
    const v = Math.round(numberOr(note.v)) + 0;
    if (!Number.isFinite(p) || !Number.isFinite(s) || !Number.isFinite(d))
      continue;
    if (d <= 0 || s < 0 || s >= lengthBeats || p < 0 || p > 127) continue;
    valid.push({
      p,
      s,
      d: Math.min(d, lengthBeats - s),
      v: Number.isFinite(v) ? Math.min(127, Math.max(1, v)) : 100,
    });
  }

  // Array sort is stable, so notes equal in start and pitch keep their input order.
  valid.sort((a, b) => a.s - b.s || a.p - b.p);

  // The records above are our own, so shortening the previous note in place
  // changes nothing the caller holds.
  const lastOfPitch = new Map<number, Note>();
  const result: Note[] = [];
  for (const note of valid) {
    const last = lastOfPitch.get(note.p);
    if (last !== undefined) {
      if (last.s === note.s) continue;
      if (last.s + last.d > note.s) last.d = lengthUntil(last.s, note.s);
    }
    lastOfPitch.set(note.p, note);
    result.push(note);
  }
  return result;
}
