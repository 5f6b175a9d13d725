import { describe, expect, it } from "vitest";
import { mulberry32 } from "../test/random";
import { base64ToBytes, bytesToBase64 } from "./base64";

function randomBytes(length: number): Uint8Array {
  const random = mulberry32(length);
  return Uint8Array.from({ length }, () => Math.floor(random() * 256));
}

describe("bytesToBase64", () => {
  it.each([
    [[], ""],
    [[0x4d], "TQ=="],
    [[0x4d, 0x54], "TVQ="],
    [[0x4d, 0x54, 0x68], "TVRo"],
    [[0xff, 0xfe, 0x00, 0x80], "//4AgA=="],
  ])("encodes %j as %j", (bytes, text) => {
    expect(bytesToBase64(Uint8Array.from(bytes))).toBe(text);
  });

  it.each([32767, 32768, 32769, 65536 + 2, 200_001])(
    "encodes %d bytes like a one-piece encoding",
    (length) => {
      const bytes = randomBytes(length);
      expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
    },
  );
});

describe("base64ToBytes", () => {
  it.each([
    ["", []],
    ["TQ==", [0x4d]],
    ["TVRo", [0x4d, 0x54, 0x68]],
    ["//4AgA==", [0xff, 0xfe, 0x00, 0x80]],
  ])("decodes %j as %j", (text, bytes) => {
    expect([...(base64ToBytes(text) ?? [])]).toEqual(bytes);
  });

  it.each(["T", "TQ=", "T*==", "ü"])("refuses %j", (text) => {
    expect(base64ToBytes(text)).toBeNull();
  });

  it("gives back what bytesToBase64 encoded, over 200,001 bytes", () => {
    const bytes = randomBytes(200_001);
    expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
  });
});
