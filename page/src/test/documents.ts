import fc from "fast-check";
import { barChoices, partIds } from "../music/parts";
import { scaleIds } from "../music/scales";
import { soundIds } from "../music/sounds";
import { keepModes } from "../music/variation";

// fast-check sources of stored UI-state documents: mostly shaped like real ones, with
// any member now and then replaced by any JSON value, so properties reach the code
// behind each member's check as well as the checks themselves.

/** Any JSON value, small enough for many runs. */
export const anyJson = fc.jsonValue({ maxDepth: 3 });

/** A value that is usually of the given kind and sometimes any JSON value. */
function mostly<T>(arbitrary: fc.Arbitrary<T>): fc.Arbitrary<unknown> {
  return fc.oneof({ arbitrary, weight: 4 }, { arbitrary: anyJson, weight: 1 });
}

/** Numbers as JSON can hold them, absurd ones included: 1e308, -5, 0.1. */
export const jsonNumber = fc.oneof(
  fc.integer({ min: -10, max: 140 }),
  fc.double({ min: -4, max: 70, noNaN: true }),
  fc.double({ noNaN: true, noDefaultInfinity: true }),
);

/** A stored note: a note record with any numbers, or any JSON value in its place. */
export const storedNote = mostly(
  fc.record(
    { p: jsonNumber, s: jsonNumber, d: jsonNumber, v: jsonNumber },
    { requiredKeys: [] },
  ),
);

/** A stored pattern record whose members may each be missing or invalid. */
export const storedPattern = fc.record(
  {
    name: mostly(fc.string({ maxLength: 40 })),
    bars: mostly(fc.constantFrom(...barChoices, 0, 3, 1e9)),
    root: mostly(fc.integer({ min: -2, max: 13 })),
    scale: mostly(fc.constantFrom(...scaleIds, "dorian")),
    part: mostly(fc.constantFrom(...partIds, "pad")),
    seed: mostly(fc.oneof(fc.nat(), fc.constant(4294967295), jsonNumber)),
    ai: mostly(fc.constant(true)),
    edited: mostly(fc.constant(true)),
    notes: mostly(fc.array(storedNote, { maxLength: 40 })),
  },
  { requiredKeys: ["notes"] },
);

/** A stored settings record whose members may each be missing or invalid. */
export const storedSettings = fc.record(
  {
    part: mostly(fc.constantFrom(...partIds)),
    root: mostly(fc.integer({ min: -2, max: 13 })),
    scale: mostly(fc.constantFrom(...scaleIds)),
    bars: mostly(fc.constantFrom(...barChoices)),
    bpm: mostly(jsonNumber),
    followHost: anyJson,
    snap: anyJson,
    engine: mostly(fc.constantFrom("builtin", "key")),
    provider: mostly(fc.constantFrom("anthropic", "openai")),
    model: mostly(fc.string({ maxLength: 20 })),
    idea: mostly(fc.string({ maxLength: 600 })),
    preview: mostly(
      fc.record(
        {
          sound: mostly(fc.constantFrom(...soundIds)),
          kick: anyJson,
          volume: mostly(jsonNumber),
          filter: mostly(jsonNumber),
          reso: mostly(jsonNumber),
          reverb: mostly(jsonNumber),
        },
        { requiredKeys: [] },
      ),
    ),
    lock: mostly(fc.constantFrom(...keepModes)),
    exportScope: mostly(fc.constantFrom("stack", "part")),
    swing: mostly(jsonNumber),
  },
  { requiredKeys: [] },
);

/** A stored stack layer whose members may each be missing or invalid. */
export const storedLayer = mostly(
  fc.record(
    {
      pattern: mostly(storedPattern),
      channel: mostly(fc.integer({ min: -1, max: 18 })),
      muted: anyJson,
      solo: mostly(fc.boolean()),
    },
    { requiredKeys: [] },
  ),
);

/** A stored stack whose members may each be missing or invalid, with up to eight layers. */
export const storedStack = fc.record(
  {
    progression: mostly(
      fc.array(fc.oneof(fc.integer({ min: -9, max: 16 }), jsonNumber), {
        minLength: 3,
        maxLength: 5,
      }),
    ),
    layers: mostly(fc.array(storedLayer, { maxLength: 8 })),
    selected: mostly(fc.integer({ min: -1, max: 8 })),
  },
  { requiredKeys: [] },
);

/** A stored document of version 1 with settings, a pattern, the switch and a stack, each possibly damaged. */
export const storedDocument = fc.record(
  {
    v: fc.constant(1),
    settings: mostly(storedSettings),
    pattern: mostly(storedPattern),
    midiOut: anyJson,
    stack: mostly(storedStack),
  },
  { requiredKeys: ["v"] },
);

/** The text getUiState may answer: any JSON value, or a structured document, as JSON text. */
export const storedText = fc
  .oneof(anyJson, storedDocument)
  .map((value) => JSON.stringify(value) ?? "");
