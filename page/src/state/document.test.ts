import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { cleanNotes } from "../music/cleanNotes";
import { isSeed } from "../music/seed";
import { storedText } from "../test/documents";
import {
  clampUnit,
  defaultPreview,
  defaultSettings,
  normalizePreview,
  parseUiState,
  serializeUiState,
  type UiDocument,
} from "./document";
import { defaultLive } from "./live";
import type { PatternRecord } from "./pattern";
import { emptyStack, stackOf } from "./stack";

const doc = (settings: unknown, rest: object = {}) =>
  JSON.stringify({ v: 1, settings, ...rest });
const settingsOf = (text: string) =>
  parseUiState(text)?.settings as unknown as Record<string, unknown>;

describe("parseUiState", () => {
  it.each([
    "",
    "not json",
    "{",
    "null",
    "1",
    '"text"',
    "[]",
    '{"v":2,"settings":{}}',
    '{"v":"1"}',
    '{"settings":{}}',
  ])("treats %j as no document", (text) => {
    expect(parseUiState(text)).toBeNull();
  });

  it("gives the defaults for a version-1 document without settings", () => {
    expect(parseUiState('{"v":1}')).toEqual({
      v: 1,
      settings: defaultSettings,
      pattern: null,
      midiOut: true,
      stack: emptyStack,
    });
  });

  it.each<[string, unknown, unknown]>([
    ["part", "acid", "acid"],
    ["part", "pad", "lead"],
    ["root", 0, 0],
    ["root", 11, 11],
    ["root", 12, 9],
    ["root", 3.5, 9],
    ["root", -1, 9],
    ["root", "3", 9],
    ["scale", "phryg", "phryg"],
    ["scale", "dorian", "minor"],
    ["bars", 16, 16],
    ["bars", "8", 4],
    ["bars", 3, 4],
    ["bpm", 300, 300],
    ["bpm", 59.5, 59.5],
    ["bpm", "120", 142],
    ["bpm", null, 142],
    ["engine", "key", "key"],
    ["engine", "KEY", "builtin"],
    ["provider", "openai", "openai"],
    ["provider", "google", "anthropic"],
    ["model", "claude-x", "claude-x"],
    ["model", 4, ""],
    ["idea", 12, ""],
    ["lock", "firstHalf", "firstHalf"],
    ["lock", "all", "none"],
    ["followHost", false, false],
    ["followHost", "no", true],
    ["snap", 0, false],
    ["snap", { toString: [] }, true],
    ["swing", 0.35, 0.35],
    ["swing", 1.5, 1],
    ["swing", -0.2, 0],
    ["swing", "0.5", 0],
    ["swing", null, 0],
    ["drumKick", false, false],
    ["drumKick", "false", true],
    ["drumKick", null, true],
    [
      "live",
      { mode: "trigger", latch: true },
      { ...defaultLive, mode: "trigger", latch: true },
    ],
    ["live", "trigger", defaultLive],
    ["live", undefined, defaultLive],
  ])("loads %s stored as %j as %j", (member, stored, loaded) => {
    expect(settingsOf(doc({ [member]: stored }))[member]).toEqual(loaded);
  });

  it("cuts an idea of 600 characters to its first 500", () => {
    const idea = "a".repeat(499) + "b" + "c".repeat(100);
    expect(settingsOf(doc({ idea })).idea).toBe("a".repeat(499) + "b");
  });

  it("keeps unknown members after the known ones, in their stored order", () => {
    const settings = settingsOf(doc({ zeta: 1, bars: 8, alpha: [2] }));
    expect(Object.keys(settings)).toEqual([
      ...Object.keys(defaultSettings),
      "zeta",
      "alpha",
    ]);
    expect(settings.alpha).toEqual([2]);
  });

  it("takes over the preview members of the earlier flat layout", () => {
    const settings = settingsOf(
      doc({ sound: "acid", volume: 2, kick: false, reverb: 0.25 }),
    );
    expect(settings.preview).toEqual({
      ...defaultPreview,
      sound: "acid",
      volume: 1,
      kick: false,
      reverb: 0.25,
    });
    expect(settings.sound).toBe("acid");
  });

  it("prefers a nested preview over flat members", () => {
    const settings = settingsOf(
      doc({ sound: "acid", preview: { sound: "pad", filter: -1 } }),
    );
    expect(settings.preview).toEqual({
      ...defaultPreview,
      sound: "pad",
      filter: 0,
    });
  });

  it("treats a null preview like an absent one", () => {
    expect(settingsOf(doc({ preview: null, reso: 0.5 })).preview).toEqual({
      ...defaultPreview,
      reso: 0.5,
    });
  });

  const aMinorLead = { bars: 4, root: 9, scale: "minor", part: "lead" };
  const note = (p: number, s: number, d: number, v = 100) => ({ p, s, d, v });

  it.each<[string, unknown, unknown]>([
    [
      "a pattern with a note list",
      { name: "x", notes: [] },
      { name: "x", ...aMinorLead, notes: [] },
    ],
    ["notes that are not a list", { name: "x", notes: {} }, null],
    ["a pattern without notes", { name: "x" }, null],
    ["null", null, null],
    ["a list", [], null],
    [
      "a pattern whose notes hold null and other non-objects",
      { name: "x", notes: [null, 3, "n", [60, 0, 1], note(60, 0, 1)] },
      { name: "x", ...aMinorLead, notes: [note(60, 0, 1)] },
    ],
    [
      "a pattern with absurd numbers: pitch 1e9, start -5, duration 1e308",
      {
        name: "x",
        ...aMinorLead,
        notes: [note(1e9, 0, 1), note(60, -5, 1), note(62, 2, 1e308)],
      },
      { name: "x", ...aMinorLead, notes: [note(62, 2, 14)] },
    ],
    [
      "a pattern whose notes were never cleaned",
      {
        name: "x",
        ...aMinorLead,
        bars: 2,
        notes: [note(60, 1, 4), note(60.4, 0, 2, 300), note(61, 8, 1)],
      },
      {
        name: "x",
        ...aMinorLead,
        bars: 2,
        notes: [note(60, 0, 1, 127), note(60, 1, 4)],
      },
    ],
    [
      "invalid bars, root, scale and part as the defaults",
      { name: "x", bars: 1e9, root: -3, scale: "dorian", part: 7, notes: [] },
      { name: "x", ...aMinorLead, notes: [] },
    ],
    [
      "a pattern with its seed",
      { name: "x", seed: 4294967295, notes: [] },
      { name: "x", seed: 4294967295, ...aMinorLead, notes: [] },
    ],
    [
      "an AI pattern",
      { name: "x", ai: true, notes: [] },
      { name: "x", ai: true, ...aMinorLead, notes: [] },
    ],
    [
      "a seed out of range and an AI mark that is not true, without them",
      { name: "x", seed: 4294967296, ai: "yes", notes: [] },
      { name: "x", ...aMinorLead, notes: [] },
    ],
    [
      "an edited pattern with its seed",
      { name: "x", seed: 7, edited: true, notes: [] },
      { name: "x", seed: 7, edited: true, ...aMinorLead, notes: [] },
    ],
    [
      "an edited mark that is not exactly true, without it",
      { name: "x", seed: 7, edited: "true", notes: [] },
      { name: "x", seed: 7, ...aMinorLead, notes: [] },
    ],
    [
      "a seed that is not whole, without it",
      { name: "x", seed: 1.5, notes: [] },
      { name: "x", ...aMinorLead, notes: [] },
    ],
    [
      "a name that is not a text as root and part",
      { name: { a: 1 }, root: 0, part: "acid", notes: [] },
      { name: "C acid", ...aMinorLead, root: 0, part: "acid", notes: [] },
    ],
  ])("loads %s", (_, pattern, expected) => {
    expect(parseUiState(doc({}, { pattern }))?.pattern).toEqual(expected);
  });

  it("keeps the pattern's members it does not know as stored", () => {
    const pattern = { name: "x", ...aMinorLead, notes: [], tag: { a: [1] } };
    expect(parseUiState(doc({}, { pattern }))?.pattern).toEqual(pattern);
  });

  it("cuts a stored pattern's notes at its own length, not the settings'", () => {
    const pattern = {
      name: "x",
      ...aMinorLead,
      bars: 8,
      notes: [note(60, 20, 1)],
    };
    expect(parseUiState(doc({ bars: 2 }, { pattern }))?.pattern?.notes).toEqual(
      [note(60, 20, 1)],
    );
  });

  it.each<[unknown, boolean]>([
    [false, false],
    [true, true],
    [0, true],
    [null, true],
    ["false", true],
    [undefined, true],
  ])("loads midiOut stored as %j as %s", (midiOut, expected) => {
    expect(parseUiState(doc({}, { midiOut }))?.midiOut).toBe(expected);
  });

  it("survives a save and a reload unchanged", () => {
    const pattern: PatternRecord = {
      name: "Acid A minor",
      bars: 2,
      root: 9,
      scale: "minor",
      part: "acid",
      notes: [{ p: 57, s: 0, d: 0.18, v: 122 }],
    };
    const settings = {
      ...defaultSettings,
      part: "acid" as const,
      bpm: 131.5,
      idea: "dark ✓",
    };
    const text = serializeUiState(settings, pattern, false);
    expect(text).toBe(JSON.stringify(JSON.parse(text)));
    expect(Object.keys(JSON.parse(text))).toEqual([
      "v",
      "settings",
      "pattern",
      "midiOut",
      "stack",
    ]);
    expect(parseUiState(text)).toEqual({
      v: 1,
      settings,
      pattern,
      midiOut: false,
      stack: stackOf(pattern),
    });
  });
});

describe("parseUiState on any stored text", () => {
  it("never throws, gives cleaned patterns, and reloads its own save unchanged", () => {
    fc.assert(
      fc.property(storedText, (text) => {
        const document = parseUiState(text);
        if (document === null) return;
        const { settings, pattern, midiOut, stack } = document;
        if (pattern !== null) {
          expect(typeof pattern.name).toBe("string");
          expect(cleanNotes(pattern.notes, pattern.bars * 4)).toEqual(
            pattern.notes,
          );
        }
        expect(stack.layers.length).toBeLessThanOrEqual(6);
        expect(pattern).toBe(stack.layers[stack.selected]?.pattern ?? null);
        for (const layer of stack.layers) {
          expect(
            cleanNotes(layer.pattern.notes, layer.pattern.bars * 4),
          ).toEqual(layer.pattern.notes);
          expect(layer.channel >= 1 && layer.channel <= 16).toBe(true);
          const { seed, ai, edited } = layer.pattern;
          expect(seed === undefined || isSeed(seed)).toBe(true);
          expect(ai === undefined || ai === true).toBe(true);
          expect(edited === undefined || edited === true).toBe(true);
        }
        expect(settings.swing >= 0 && settings.swing <= 1).toBe(true);
        const saved = serializeUiState(settings, pattern, midiOut, stack);
        expect(parseUiState(saved)).toEqual(document);
      }),
      { numRuns: 500 },
    );
  });
});

describe("normalizePreview", () => {
  it.each<[unknown]>([[null], [undefined], ["auto"], [7]])(
    "gives the defaults for %j",
    (value) => {
      expect(normalizePreview(value)).toEqual(defaultPreview);
    },
  );

  it("validates each member and drops unknown ones", () => {
    expect(
      normalizePreview({
        sound: "reese",
        kick: "yes",
        volume: 0.3,
        filter: "0.5",
        reso: 1.5,
        reverb: NaN,
        x: 1,
      }),
    ).toEqual({
      sound: "reese",
      kick: true,
      volume: 0.3,
      filter: 1,
      reso: 1,
      reverb: 0.5,
    });
  });

  it("writes its members in the documented order", () => {
    expect(Object.keys(normalizePreview({ reverb: 0, sound: "pad" }))).toEqual([
      "sound",
      "kick",
      "volume",
      "filter",
      "reso",
      "reverb",
    ]);
  });
});

describe("clampUnit", () => {
  it.each<[unknown, number]>([
    [0.25, 0.25],
    [-0.1, 0],
    [2, 1],
    [Infinity, 0.8],
    [-Infinity, 0.8],
    [NaN, 0.8],
    ["0.5", 0.8],
    [null, 0.8],
  ])("clampUnit(%j, 0.8) is %j", (value, expected) => {
    expect(clampUnit(value, 0.8)).toBe(expected);
  });
});

describe("the stack on load", () => {
  const note = (p: number, s: number, d: number) => ({ p, s, d, v: 100 });
  const lead = (name: string, over: object = {}) => ({
    name,
    bars: 4,
    root: 9,
    scale: "minor",
    part: "lead",
    notes: [note(57, 0, 1)],
    ...over,
  });
  const layer = (name: string, over: object = {}) => ({
    pattern: lead(name),
    channel: 2,
    muted: false,
    solo: false,
    ...over,
  });
  const load = (stack: unknown, pattern: unknown = null) =>
    parseUiState(doc({}, { pattern, stack }));

  it("makes a document without a stack a one-layer stack on channel 1", () => {
    const document = load(undefined, lead("old"));
    expect(document?.stack.layers).toEqual([
      { pattern: lead("old"), channel: 1, muted: false, solo: false },
    ]);
    expect(document?.stack.selected).toBe(0);
    expect(document?.pattern).toEqual(lead("old"));
  });

  it("mirrors the selected layer in pattern, whatever pattern was stored", () => {
    const document = load(
      {
        progression: [0, 3, 5, 4],
        layers: [layer("a"), layer("b", { channel: 5, solo: true })],
        selected: 1,
      },
      lead("stale"),
    );
    expect(document?.pattern?.name).toBe("b");
    expect(document?.stack).toEqual({
      progression: [0, 3, 5, 4],
      layers: [layer("a"), layer("b", { channel: 5, solo: true })],
      selected: 1,
    });
  });

  it("drops layers without a usable pattern and cleans the rest", () => {
    const document = load({
      progression: [0, 5, 2, 6],
      layers: [
        null,
        { channel: 3 },
        { pattern: { notes: "none" } },
        layer("kept", { channel: 17, muted: "yes", solo: 1, tag: [1] }),
        layer("second", { channel: 2.5, pattern: lead("second", { bars: 3 }) }),
      ],
      selected: 0,
    });
    expect(document?.stack.layers).toEqual([
      {
        pattern: lead("kept"),
        channel: 1,
        muted: false,
        solo: false,
        tag: [1],
      },
      {
        pattern: lead("second", { bars: 4 }),
        channel: 1,
        muted: false,
        solo: false,
      },
    ]);
  });

  it("keeps at most six layers", () => {
    const layers = Array.from({ length: 8 }, (_, i) => layer(`l${i}`));
    const document = load({ progression: [0, 5, 2, 6], layers, selected: 7 });
    expect(document?.stack.layers.map((l) => l.pattern.name)).toEqual([
      "l0",
      "l1",
      "l2",
      "l3",
      "l4",
      "l5",
    ]);
    expect(document?.stack.selected).toBe(0);
  });

  it.each<[unknown, number[]]>([
    [
      [0, 5, 2, 6],
      [0, 5, 2, 6],
    ],
    [
      [7, -1, 9, 3],
      [0, 6, 2, 3],
    ],
    [
      [0, 5, 2],
      [0, 3, 5, 4],
    ],
    [
      [0, 5, 2, 6.5],
      [0, 3, 5, 4],
    ],
    [
      ["0", 5, 2, 6],
      [0, 3, 5, 4],
    ],
    [null, [0, 3, 5, 4]],
  ])(
    "loads the progression %j as %j, fitting the first layer when invalid",
    (progression, expected) => {
      // A held A fits [0, 3, 5, 4] best among A minor's progressions.
      const layers = [
        layer("a", {
          pattern: lead("a", {
            notes: [0, 4, 8, 12].map((s) => note(57, s, 4)),
          }),
        }),
      ];
      expect(
        load({ progression, layers, selected: 0 })?.stack.progression,
      ).toEqual(expected);
    },
  );

  it.each([-1, 2, 0.5, "1", null])(
    "selects the first layer for a stored selection of %j",
    (selected) => {
      const layers = [layer("a"), layer("b")];
      expect(
        load({ progression: [0, 5, 2, 6], layers, selected })?.stack.selected,
      ).toBe(0);
    },
  );

  it("keeps the stack's unknown members after the known ones", () => {
    const stack = load({
      future: { x: 1 },
      selected: 0,
      layers: [layer("a")],
      progression: [0, 5, 2, 6],
    })?.stack;
    expect(Object.keys(stack ?? {})).toEqual([
      "progression",
      "layers",
      "selected",
      "future",
    ]);
  });

  it("writes the stack in the format the processor reads", () => {
    const stack = {
      progression: [0, 5, 2, 6] as const,
      layers: [layer("a", { channel: 1 }), layer("b", { muted: true })],
      selected: 1,
    };
    const document = parseUiState(doc({}, { stack })) as UiDocument;
    const written = JSON.parse(
      serializeUiState(
        document.settings,
        document.pattern,
        document.midiOut,
        document.stack,
      ),
    );
    expect(written.pattern).toEqual(lead("b"));
    expect(written.stack).toEqual({
      progression: [0, 5, 2, 6],
      layers: [
        {
          pattern: lead("a"),
          channel: 1,
          muted: false,
          solo: false,
        },
        { pattern: lead("b"), channel: 2, muted: true, solo: false },
      ],
      selected: 1,
    });
    expect(Object.keys(written.stack.layers[0])).toEqual([
      "pattern",
      "channel",
      "muted",
      "solo",
    ]);
    expect(Object.keys(written.stack.layers[0].pattern)).toEqual([
      "name",
      "bars",
      "root",
      "scale",
      "part",
      "notes",
    ]);
  });
});
