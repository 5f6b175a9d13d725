import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { cleanNotes } from "../music/cleanNotes";
import { barChoices } from "../music/parts";
import { anyJson, jsonNumber } from "../test/documents";
import {
  incompleteReplyMessage,
  maxAiNameLength,
  noUsableNotesMessage,
  parseAiPattern,
} from "./parse";

const reply = (value: unknown) => JSON.stringify(value);
const note = (extra: Record<string, unknown> = {}) => ({
  pitch: 60,
  start: 0,
  dur: 1,
  vel: 90,
  ...extra,
});

describe("parseAiPattern names", () => {
  it.each([
    ["Acid Rain", "Acid Rain"],
    ["  Night Drive \n", "Night Drive"],
    ["x".repeat(50), "x".repeat(40)],
    ["   ", "AI idea"],
    ["", "AI idea"],
    [undefined, "AI idea"],
    [42, "AI idea"],
    [null, "AI idea"],
  ])("name %j becomes %j", (name, expected) => {
    expect(parseAiPattern(reply({ name, notes: [note()] }), 4).name).toBe(
      expected,
    );
  });
});

describe("parseAiPattern notes", () => {
  it.each([
    [
      "vel missing → 100",
      note({ vel: undefined }),
      { p: 60, s: 0, d: 1, v: 100 },
    ],
    ["vel null → 100", note({ vel: null }), { p: 60, s: 0, d: 1, v: 100 }],
    ["vel 130 → 127", note({ vel: 130 }), { p: 60, s: 0, d: 1, v: 127 }],
    ["vel 0 → 1", note({ vel: 0 }), { p: 60, s: 0, d: 1, v: 1 }],
    ["pitch 60.4 → 60", note({ pitch: 60.4 }), { p: 60, s: 0, d: 1, v: 90 }],
    [
      "numeric texts count",
      note({ pitch: "62", start: "1.5" }),
      { p: 62, s: 1.5, d: 1, v: 90 },
    ],
    [
      "past the end is cut",
      note({ start: 15, dur: 4 }),
      { p: 60, s: 15, d: 1, v: 90 },
    ],
  ])("%s", (_case, element, expected) => {
    expect(
      parseAiPattern(reply({ name: "n", notes: [element] }), 4).notes,
    ).toEqual([expected]);
  });

  it("cleans: drops unusable notes, sorts, and keeps the earlier of two equal notes", () => {
    const notes = [
      note({ pitch: 64, start: 2 }),
      note({ start: 16 }), // at the end of 4 bars
      note({ pitch: 128 }),
      note({ dur: 0 }),
      note({ start: -1 }),
      note({ pitch: undefined }),
      "not a note",
      null,
      note({ pitch: 62, start: 1, vel: 70 }),
      note({ pitch: 62, start: 1, vel: 50 }),
    ];
    expect(parseAiPattern(reply({ name: "n", notes }), 4).notes).toEqual([
      { p: 62, s: 1, d: 1, v: 70 },
      { p: 64, s: 2, d: 1, v: 90 },
    ]);
  });

  it("uses the bars given: a start at beat 8 is dropped in 2 bars and kept in 4", () => {
    const text = reply({ name: "n", notes: [note(), note({ start: 8 })] });
    expect(parseAiPattern(text, 2).notes).toHaveLength(1);
    expect(parseAiPattern(text, 4).notes).toHaveLength(2);
  });
});

describe("parseAiPattern failures", () => {
  const incomplete =
    "The AI reply was incomplete. Try again, or use fewer bars.";
  const noNotes = "The AI returned no usable notes. Please try again.";
  it.each([
    ["not JSON", "Sure! Here is your pattern", incomplete],
    ["empty text", "", incomplete],
    ["cut off", '{"name":"A","notes":[{"pitch":60,"sta', incomplete],
    ["JSON null", "null", noNotes],
    ["notes missing", reply({ name: "A" }), noNotes],
    ["notes not a list", reply({ name: "A", notes: { pitch: 60 } }), noNotes],
    [
      "all notes unusable",
      reply({ notes: [note({ start: 16 }), note({ dur: -1 })] }),
      noNotes,
    ],
    ["a list", reply([note()]), noNotes],
    ["a number", "7", noNotes],
    [
      "a pitch that cannot become a number (it threw a TypeError)",
      reply({ notes: [note({ pitch: { toString: 1, valueOf: 2 } })] }),
      noNotes,
    ],
  ])("%s", (_case, text, message) => {
    expect(() => parseAiPattern(text, 4)).toThrow(new Error(message));
  });
});

describe("parseAiPattern on any reply text", () => {
  const memberValue = fc.oneof(
    jsonNumber,
    jsonNumber.map(String),
    anyJson,
    fc.constant({ toString: 1, valueOf: 2 }),
  );
  const replyNote = fc.oneof(
    {
      arbitrary: fc.record(
        {
          pitch: memberValue,
          start: memberValue,
          dur: memberValue,
          vel: memberValue,
        },
        { requiredKeys: [] },
      ),
      weight: 4,
    },
    { arbitrary: anyJson, weight: 1 },
  );
  const structured = fc
    .record(
      {
        name: fc.oneof(fc.string({ maxLength: 60 }), anyJson),
        notes: fc.oneof(fc.array(replyNote, { maxLength: 30 }), anyJson),
      },
      { requiredKeys: [] },
    )
    .map((value) => JSON.stringify(value));
  // A reply cut off anywhere, as when the model runs out of tokens.
  const cutOff = fc
    .tuple(structured, fc.nat())
    .map(([text, at]) => text.slice(0, at % (text.length + 1)));
  const replyText = fc.oneof(
    structured,
    cutOff,
    anyJson.map((value) => JSON.stringify(value)),
    fc.string(),
  );

  it("gives cleaned notes inside the pattern or one of the documented messages", () => {
    fc.assert(
      fc.property(replyText, fc.constantFrom(...barChoices), (text, bars) => {
        let result;
        try {
          result = parseAiPattern(text, bars);
        } catch (failure) {
          expect(failure).toBeInstanceOf(Error);
          expect([incompleteReplyMessage, noUsableNotesMessage]).toContain(
            (failure as Error).message,
          );
          return;
        }
        expect(result.name.length).toBeGreaterThanOrEqual(1);
        expect(result.name.length).toBeLessThanOrEqual(maxAiNameLength);
        expect(result.notes.length).toBeGreaterThan(0);
        expect(cleanNotes(result.notes, bars * 4)).toEqual(result.notes);
        for (const note of result.notes)
          expect(note.s + note.d).toBeLessThanOrEqual(bars * 4);
      }),
      { numRuns: 500 },
    );
  });
});
