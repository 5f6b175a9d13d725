import { describe, expect, it } from "vitest";
import { decodeVlq, encodeVlq } from "./vlq";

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

describe("decodeVlq", () => {
  it.each([
    [[0x00], 0],
    [[0x7f], 127],
    [[0x81, 0x00], 128],
    [[0xff, 0x7f], 16383],
    [[0x81, 0x80, 0x00], 16384],
    [[0xff, 0xff, 0xff, 0x7f], 0x0fffffff],
  ])("reads %j as %d", (bytes, value) => {
    expect(decodeVlq(new Uint8Array([0x55, ...bytes, 0x55]), 1)).toEqual({
      value,
      next: bytes.length + 1,
    });
  });

  it("reads back every value it writes up to four bytes", () => {
    for (const value of [
      0, 1, 127, 128, 300, 65535, 2_097_151, 2_097_152, 0x0fffffff,
    ])
      expect(decodeVlq(new Uint8Array(encodeVlq(value)), 0)).toEqual({
        value,
        next: encodeVlq(value).length,
      });
  });

  it.each([
    ["cut by the end of the bytes", [0x81, 0x80], 0, 2, "truncated"],
    ["cut by the given end", [0x81, 0x00], 0, 1, "truncated"],
    ["started at the end", [0x00], 1, 1, "truncated"],
    [
      "going on past four bytes",
      [0x81, 0x80, 0x80, 0x80, 0x00],
      0,
      5,
      "a variable-length quantity is longer than four bytes",
    ],
  ])("refuses a quantity %s", (_, bytes, offset, end, error) => {
    expect(decodeVlq(new Uint8Array(bytes), offset, end)).toEqual({ error });
  });
});
