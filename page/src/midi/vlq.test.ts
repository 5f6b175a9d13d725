import { describe, expect, it } from "vitest";
import { encodeVlq } from "./vlq";

describe("encodeVlq", () => {
  it.each([
    [0, [0x00]],
    [127, [0x7f]],
    [128, [0x81, 0x00]],
    [768, [0x86, 0x00]],
    [1536, [0x8c, 0x00]],
    [16383, [0xff, 0x7f]],
    [16384, [0x81, 0x80, 0x00]],
    [0x0fffffff, [0xff, 0xff, 0xff, 0x7f]],
  ])("encodes %d", (value, bytes) => {
    expect(encodeVlq(value)).toEqual(bytes);
  });

  it.each([Infinity, -Infinity, NaN])(
    "refuses %s instead of running out of memory",
    (value) => {
      expect(() => encodeVlq(value)).toThrow(RangeError);
    },
  );
});
