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
