/** A whole number 0 or more as a MIDI variable-length quantity: 128 gives [0x81, 0x00]. */
export function encodeVlq(value: number): number[] {
  // Infinity would never run out of 7-bit groups and fill memory until the page died.
  if (!Number.isFinite(value))
    throw new RangeError(`No variable-length quantity for ${value}.`);
  const bytes = [value & 0x7f];
  // Division instead of shifts keeps values above 2^31 correct.
  for (
    let rest = Math.floor(value / 128);
    rest > 0;
    rest = Math.floor(rest / 128)
  ) {
    bytes.unshift((rest & 0x7f) | 0x80);
  }
  return bytes;
}

/** The most bytes a quantity may take in a MIDI file: four, for values up to 0x0FFFFFFF. */
export const maxVlqBytes = 4;

/** A quantity read and where the next byte is, or why it could not be read. */
export type VlqReading = { value: number; next: number } | { error: string };

/**
 * The variable-length quantity at `offset`, reading no byte at or past `end`:
 * [0x81, 0x00] gives 128. A quantity still going after four bytes is an error, as is
 * one cut off by `end`.
 */
export function decodeVlq(
  bytes: Uint8Array,
  offset: number,
  end: number = bytes.length,
): VlqReading {
  let value = 0;
  for (let at = offset; at < offset + maxVlqBytes; at++) {
    if (at >= end) return { error: "truncated" };
    const byte = bytes[at];
    value = value * 128 + (byte & 0x7f);
    if (byte < 0x80) return { value, next: at + 1 };
  }
  return { error: "a variable-length quantity is longer than four bytes" };
}
