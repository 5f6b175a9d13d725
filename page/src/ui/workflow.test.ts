import { describe, expect, it } from "vitest";
import type { Note } from "../music/notes";
import { defaultSettings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import { deriveSeed } from "../music/seed";
import { defaultShape } from "../music/shape";
import { constant, mulberry32 } from "../test/random";
import {
  bpmFromField,
  builtinPattern,
  dragShouldStart,
  effectiveBpm,
  finishPattern,
  freshName,
  keepSkippedNote,
  hostBpm,
  hostLine,
  midiFileName,
  nameVersion,
  pitchRange,
  planGeneration,
  raiseVersion,
  readyStatus,
  rollKey,
  seedError,
  seedFromField,
  undoKeyAction,
  variationSeed,
  type GenerationPlan,
  type PlanResult,
} from "./workflow";

const host = {
  bpm: 0,
  playing: false,
  version: "1.0.0",
  format: "Standalone",
  midiFolder: "",
};

const shown: PatternRecord = {
  name: "A lead #537",
  bars: 4,
  root: 9,
  scale: "minor",
  part: "lead",
  notes: [
    { p: 57, s: 0, d: 1, v: 100 },
    { p: 60, s: 1, d: 1, v: 90 },
    { p: 64, s: 2, d: 2, v: 110 },
  ],
};

function plan(result: ReturnType<typeof planGeneration>): GenerationPlan {
  if (!result.ok) throw new Error(result.error);
  return result;
}

describe("hostBpm and effectiveBpm", () => {
  it.each([
    [null, 0],
    [0, 0],
    [-1, 0],
    [NaN, 0],
    [128, 128],
    [127.999, 128],
    [120.456, 120.46],
    [120.3333, 120.33],
    [Infinity, 0],
    [1e308, 0],
  ])("host bpm %s reads as %s", (bpm, expected) => {
    expect(hostBpm(bpm === null ? null : { bpm })).toBe(expected);
  });

  it("follows a known host tempo only while following is on", () => {
    expect(effectiveBpm({ followHost: true, bpm: 142 }, 120.46)).toBe(120.46);
    expect(effectiveBpm({ followHost: false, bpm: 142 }, 120.46)).toBe(142);
    expect(effectiveBpm({ followHost: true, bpm: 99 }, 0)).toBe(99);
  });

  it.each([0, -5, NaN, Infinity, -Infinity])(
    "reads a stored tempo of %s as 142 (a zero tempo stalled the preview)",
    (bpm) => {
      expect(effectiveBpm({ followHost: false, bpm }, 120)).toBe(142);
      expect(effectiveBpm({ followHost: true, bpm }, 0)).toBe(142);
      expect(effectiveBpm({ followHost: true, bpm }, 120)).toBe(120);
    },
  );
});

describe("hostLine", () => {
  it.each([
    [null, ""],
    [host, "Standalone · v1.0.0"],
    [{ ...host, bpm: 128 }, "Standalone · v1.0.0 · host 128 BPM"],
    [{ ...host, bpm: 127.999 }, "Standalone · v1.0.0 · host 128 BPM"],
    [
      { ...host, bpm: 127.5, playing: true },
      "Standalone · v1.0.0 · host 127.5 BPM ▶",
    ],
    [{ ...host, bpm: 120.3333 }, "Standalone · v1.0.0 · host 120.33 BPM"],
    [{ ...host, bpm: -1, playing: true }, "Standalone · v1.0.0"],
    [{ ...host, format: "Browser", version: "dev" }, "Browser · vdev"],
  ])("%j reads %j", (info, line) => {
    expect(hostLine(info)).toBe(line);
  });
});

describe("bpmFromField", () => {
  it.each([
    ["250", 200],
    ["200", 200],
    ["59", 60],
    ["", 142],
    ["  ", 142],
    ["0", 142],
    ["abc", 142],
    ["-5", 60],
    ["75.5", 75.5],
    ["Infinity", 142],
  ])("%j stores %s", (text, bpm) => {
    expect(bpmFromField(text)).toBe(bpm);
  });
});

describe("seeds", () => {
  it.each<[string, number | string]>([
    ["42", 42],
    [" 42 ", 42],
    ["007", 7],
    ["0", 0],
    ["4294967295", 4294967295],
    ["4294967296", seedError],
    ["-1", seedError],
    ["1.5", seedError],
    ["1e3", seedError],
    ["+5", seedError],
    ["0x10", seedError],
    ["seven", seedError],
    ["99999999999999999999999", seedError],
  ])("reads the Seed field %j as %j", (text, expected) => {
    const chosen = seedFromField(text, constant(0.5));
    expect(chosen.ok ? chosen.seed : chosen.error).toBe(expected);
  });

  it("draws a new seed for an empty field", () => {
    expect(seedFromField("  ", constant(0.25))).toEqual({
      ok: true,
      seed: 1073741824,
    });
    expect(seedError).toBe("Seed must be a whole number from 0 to 4294967295.");
  });

  it.each([
    ["A lead #537", 1],
    ["A lead #537 v2", 2],
    ["X v0", 1],
    ["X v12", 12],
  ])("reads the version of %j as %d", (name, version) => {
    expect(nameVersion(name)).toBe(version);
  });

  it("derives a variation's seed from its source's seed and its own version", () => {
    expect(variationSeed({ name: "A lead #537", seed: 9 }, 1)).toBe(
      deriveSeed(9, 2),
    );
    expect(variationSeed({ name: "A lead #537 v2", seed: 9 }, 1)).toBe(
      deriveSeed(9, 3),
    );
    expect(variationSeed({ name: "AI idea" }, 77)).toBe(77);
  });
});

describe("raiseVersion", () => {
  it.each([
    ["A lead #537", "A lead #537 v2"],
    ["A lead #537 v2", "A lead #537 v3"],
    ["A lead #537 v9", "A lead #537 v10"],
    ["X v0", "X v2"],
    ["X v1", "X v2"],
    ["Xv3", "Xv3 v2"],
    ["X v", "X v v2"],
    ["X v2a", "X v2a v2"],
    ["", " v2"],
  ])("%j becomes %j", (name, raised) => {
    expect(raiseVersion(name)).toBe(raised);
  });
});

describe("freshName", () => {
  it.each([
    [0, "A lead #100"],
    [0.5, "A lead #550"],
    [0.99999, "A lead #999"],
  ])("draw %s names %j", (draw, name) => {
    expect(freshName(9, "lead", constant(draw))).toBe(name);
  });

  it("uses the root's sharp name", () => {
    expect(freshName(1, "acid", constant(0))).toBe("C# acid #100");
  });
});

describe("midiFileName", () => {
  const named = (name: string, root = 9) => ({ name, root });

  it.each([
    ["A lead #537", 9, 142, "Lumeno_A_lead_#537_A_142bpm.mid"],
    ["A lead #537 v2", 9, 120.46, "Lumeno_A_lead_#537_v2_A_120bpm.mid"],
    ["Night / drive", 9, 128, "Lumeno_Night_drive_A_128bpm.mid"],
    ["Café", 9, 128, "Lumeno_Caf__A_128bpm.mid"],
    ["Boom!!", 9, 128, "Lumeno_Boom__A_128bpm.mid"],
    ["x_ y", 9, 128, "Lumeno_x__y_A_128bpm.mid"],
    ["C# acid #100", 1, 120.5, "Lumeno_C#_acid_#100_C#_121bpm.mid"],
    ["sub-bass", 0, 60, "Lumeno_sub-bass_C_60bpm.mid"],
  ])("%j in root %s at %s BPM is %j", (name, root, bpm, file) => {
    expect(midiFileName(named(name, root), bpm)).toBe(file);
  });

  it("is empty without a pattern", () => {
    expect(midiFileName(null, 142)).toBe("");
  });
});

describe("pitchRange", () => {
  it("names the lowest and highest note", () => {
    expect(pitchRange(shown.notes)).toBe("A3–E4");
    expect(pitchRange([{ p: 45 }, { p: 64 }])).toBe("A2–E4");
    expect(pitchRange([{ p: 60 }])).toBe("C4–C4");
  });

  it("is a lone en dash without notes", () => {
    expect(pitchRange([])).toBe("–");
  });
});

describe("rollKey", () => {
  it("is the pattern when there is one, else the settings' key and length", () => {
    expect(rollKey(shown, defaultSettings)).toBe(shown);
    expect(
      rollKey(null, { ...defaultSettings, root: 2, scale: "phryg", bars: 8 }),
    ).toEqual({ root: 2, scale: "phryg", bars: 8 });
  });
});

describe("planGeneration", () => {
  it("builds Generate's request from the settings", () => {
    const settings = { ...defaultSettings, idea: "  hypnotic  " };
    expect(planGeneration(settings, null, false, 142)).toEqual({
      ok: true,
      variation: false,
      keepSource: null,
      lock: "none",
      request: {
        part: "lead",
        root: 9,
        scale: "minor",
        bars: 4,
        bpm: 142,
        idea: "hypnotic",
        snap: true,
        drumKick: true,
        shape: {
          density: 0.5,
          complexity: 0.5,
          register: 0,
          gate: 0.5,
          accent: 0.5,
        },
      },
    });
  });

  it("stores a shape away from the default with the pattern, and that shape and seed make its notes again", () => {
    const make = (shape: typeof defaultShape) => {
      const plan = planGeneration(
        { ...defaultSettings, part: "acid", shape },
        null,
        false,
        142,
      );
      if (!plan.ok) throw new Error(plan.error);
      return finishPattern(plan, builtinPattern(plan, null, 77));
    };
    expect(make(defaultShape)).not.toHaveProperty("shape");
    const busy = { ...defaultShape, density: 1, accent: 0 };
    const made = make(busy);
    expect(made.shape).toEqual(busy);
    expect(make(made.shape ?? defaultShape)).toEqual(made);
    expect(made.notes.length).toBeGreaterThan(make(defaultShape).notes.length);
  });

  it("takes the Shape row's controls, but a variation's or a kept pattern's own shape", () => {
    const knobs = { ...defaultShape, density: 0.9, register: 1 };
    const own = { ...defaultShape, gate: 0.1 };
    const settings = { ...defaultSettings, shape: knobs };
    const source = { ...shown, shape: own };
    const shapeOf = (plan: PlanResult) => (plan.ok ? plan.request.shape : null);
    expect(shapeOf(planGeneration(settings, source, false, 142))).toEqual(
      knobs,
    );
    expect(shapeOf(planGeneration(settings, source, true, 142))).toEqual(own);
    const keeping = { ...settings, lock: "rhythm" as const };
    expect(shapeOf(planGeneration(keeping, source, false, 142))).toEqual(own);
    // A source made before the controls existed carries none: the default.
    expect(shapeOf(planGeneration(settings, shown, true, 142))).toEqual(
      defaultShape,
    );
  });

  it("refuses a variation without a pattern or without notes", () => {
    const error = {
      ok: false,
      error: "Generate something first, then press Variation.",
    };
    expect(planGeneration(defaultSettings, null, true, 142)).toEqual(error);
    expect(
      planGeneration(defaultSettings, { ...shown, notes: [] }, true, 142),
    ).toEqual(error);
  });

  it("takes part, key, scale and length of a variation from the pattern, not the menus", () => {
    const settings = {
      ...defaultSettings,
      part: "acid" as const,
      root: 2,
      scale: "major" as const,
      bars: 16,
    };
    const { request } = plan(planGeneration(settings, shown, true, 128));
    expect(request).toMatchObject({
      part: "lead",
      root: 9,
      scale: "minor",
      bars: 4,
      bpm: 128,
    });
  });

  it("keeps the pattern's length under a keep mode, ignoring the Bars menu", () => {
    const settings = { ...defaultSettings, lock: "melody" as const, bars: 8 };
    const p = plan(planGeneration(settings, shown, false, 142));
    expect(p.keepSource).toBe(shown);
    expect(p.request.bars).toBe(4);
    expect(p.request.part).toBe("lead");
  });

  it("has no keep source without notes to keep", () => {
    const settings = { ...defaultSettings, lock: "rhythm" as const, bars: 8 };
    const p = plan(
      planGeneration(settings, { ...shown, notes: [] }, false, 142),
    );
    expect(p.keepSource).toBeNull();
    expect(p.request.bars).toBe(8);
  });
});

describe("builtinPattern and finishPattern", () => {
  it("makes the same pattern from the same seed, carrying the seed, and another from another", () => {
    const p = plan(planGeneration(defaultSettings, null, false, 142));
    const first = finishPattern(p, builtinPattern(p, null, 1234567890));
    expect(finishPattern(p, builtinPattern(p, null, 1234567890))).toEqual(
      first,
    );
    expect(first.seed).toBe(1234567890);
    expect(Object.keys(first)).toEqual([
      "name",
      "bars",
      "root",
      "scale",
      "part",
      "seed",
      "notes",
    ]);
    const other = finishPattern(p, builtinPattern(p, null, 1234567891));
    expect(other.notes).not.toEqual(first.notes);
  });

  it("draws from a stream handed in, as one seeded with the seed", () => {
    const p = plan(planGeneration(defaultSettings, null, false, 142));
    expect(builtinPattern(p, null, 5, mulberry32(5))).toEqual(
      builtinPattern(p, null, 5),
    );
  });

  it("marks an AI pattern and gives it no seed", () => {
    const p = plan(planGeneration(defaultSettings, null, false, 142));
    const made = { name: "AI idea", notes: shown.notes, ai: true as const };
    const record = finishPattern(p, made);
    expect(record.ai).toBe(true);
    expect("seed" in record).toBe(false);
  });

  it("names a fresh pattern by root, part and number and makes it the request's length", () => {
    const p = plan(planGeneration(defaultSettings, null, false, 142));
    const made = builtinPattern(p, null, 7);
    expect(made.name).toMatch(/^A lead #[1-9]\d\d$/);
    const record = finishPattern(p, made);
    expect(record).toMatchObject({
      name: made.name,
      bars: 4,
      root: 9,
      scale: "minor",
      part: "lead",
    });
    expect(record.notes.length).toBeGreaterThan(0);
    for (const note of record.notes) {
      expect(note.s + note.d).toBeLessThanOrEqual(16);
    }
  });

  it("varies the shown pattern under a raised version, never changing starts", () => {
    const p = plan(planGeneration(defaultSettings, shown, true, 142));
    const made = builtinPattern(p, shown, 3);
    expect(made.name).toBe("A lead #537 v2");
    const starts = new Set(shown.notes.map((note) => note.s));
    for (const note of made.notes) expect(starts.has(note.s)).toBe(true);
  });

  it("forces every pitch into the key when asked, and leaves them alone when not", () => {
    const outside: Note[] = [
      { p: 61, s: 0, d: 1, v: 100 },
      { p: 66, s: 1, d: 1, v: 100 },
    ];
    const snapped = plan(planGeneration(defaultSettings, null, false, 142));
    expect(
      finishPattern(snapped, { name: "n", notes: outside }).notes.map(
        (n) => n.p,
      ),
    ).toEqual([60, 65]);
    const free = plan(
      planGeneration({ ...defaultSettings, snap: false }, null, false, 142),
    );
    expect(
      finishPattern(free, { name: "n", notes: outside }).notes.map((n) => n.p),
    ).toEqual([61, 66]);
  });

  it("keeps the shown rhythm under the keep mode rhythm", () => {
    const settings = { ...defaultSettings, lock: "rhythm" as const };
    const p = plan(planGeneration(settings, shown, false, 142));
    const fresh: Note[] = [
      { p: 69, s: 0.5, d: 0.25, v: 80 },
      { p: 72, s: 3, d: 0.25, v: 80 },
    ];
    const record = finishPattern(p, { name: "n", notes: fresh });
    expect(record.notes.map((n) => [n.s, n.d])).toEqual([
      [0, 1],
      [1, 1],
      [2, 2],
    ]);
    expect(record.notes.map((n) => n.p)).toEqual([69, 72, 69]);
  });

  it("cleans the result: sorted, inside the pattern, no overlaps", () => {
    const p = plan(planGeneration(defaultSettings, null, false, 142));
    const record = finishPattern(p, {
      name: "n",
      notes: [
        { p: 69, s: 15, d: 4, v: 100 },
        { p: 69, s: 0, d: 1, v: 100 },
        { p: 69, s: 20, d: 1, v: 100 },
      ],
    });
    expect(record.notes).toEqual([
      { p: 69, s: 0, d: 1, v: 100 },
      { p: 69, s: 15, d: 1, v: 100 },
    ]);
  });
});

describe("readyStatus", () => {
  const base = plan(planGeneration(defaultSettings, null, false, 142));

  it.each([
    [
      "none",
      false,
      "builtin",
      "Pattern ready. Drag the piano roll into your DAW.",
    ],
    [
      "none",
      true,
      "builtin",
      "Variation ready. Drag the piano roll into your DAW.",
    ],
    [
      "rhythm",
      true,
      "builtin",
      "Variation ready (kept: rhythm). Drag the piano roll into your DAW.",
    ],
    [
      "melody",
      false,
      "builtin",
      "Pattern ready (kept: melody). Drag the piano roll into your DAW.",
    ],
    [
      "firstHalf",
      false,
      "builtin",
      "Pattern ready (kept: first half). Drag the piano roll into your DAW.",
    ],
    [
      "none",
      true,
      "key",
      "AI pattern ready. Drag the piano roll into your DAW.",
    ],
    [
      "rhythm",
      false,
      "key",
      "AI pattern ready (kept: rhythm). Drag the piano roll into your DAW.",
    ],
  ] as const)(
    "keep %s, variation %s, engine %s: %j",
    (lock, variation, engine, text) => {
      const p: GenerationPlan = {
        ...base,
        variation,
        lock,
        keepSource: lock === "none" ? null : shown,
      };
      expect(readyStatus(engine, p)).toBe(text);
    },
  );
});

describe("undoKeyAction", () => {
  const key = (over: Partial<Parameters<typeof undoKeyAction>[0]>) => ({
    key: "z",
    metaKey: false,
    ctrlKey: false,
    shiftKey: false,
    target: null,
    ...over,
  });

  it("undoes on Cmd+Z or Ctrl+Z and redoes with Shift", () => {
    expect(undoKeyAction(key({ metaKey: true }))).toBe("undo");
    expect(undoKeyAction(key({ ctrlKey: true }))).toBe("undo");
    expect(
      undoKeyAction(key({ ctrlKey: true, shiftKey: true, key: "Z" })),
    ).toBe("redo");
  });

  it("ignores presses without Cmd or Ctrl and other keys", () => {
    expect(undoKeyAction(key({}))).toBeNull();
    expect(undoKeyAction(key({ ctrlKey: true, key: "y" }))).toBeNull();
  });
});

describe("dragShouldStart", () => {
  const press = { x: 10, y: 10, started: false };

  it.each([
    [15, 10, false],
    [13, 14, false],
    [16, 10, true],
    [10, 4, true],
  ])("a move to (%s, %s) starts: %s", (x, y, starts) => {
    expect(dragShouldStart(press, x, y)).toBe(starts);
  });

  it("never starts twice or without a press", () => {
    expect(dragShouldStart({ ...press, started: true }, 40, 40)).toBe(false);
    expect(dragShouldStart(null, 40, 40)).toBe(false);
  });
});

describe("drum patterns", () => {
  const drumPlan = (
    drumKick: boolean,
    lock: "none" | "rhythm" | "melody" = "none",
    keepSource: PatternRecord | null = null,
  ): GenerationPlan => ({
    variation: false,
    keepSource,
    lock,
    request: {
      part: "drums",
      root: 1,
      scale: "major",
      bars: 2,
      bpm: 130,
      idea: "",
      snap: true,
      drumKick,
    },
  });
  const made = {
    name: "C# drums #1",
    notes: [
      { p: 36, s: 0, d: 0.25, v: 120 },
      { p: 37, s: 0.75, d: 0.25, v: 90 },
      { p: 70, s: 1.5, d: 0.25, v: 70 },
    ],
  };

  it.each([
    { drumKick: true, pitches: [36, 37, 70] },
    { drumKick: false, pitches: [37, 70] },
  ])(
    "keeps lane notes out of the key and the kick only when asked ($drumKick)",
    ({ drumKick, pitches }) => {
      const pattern = finishPattern(drumPlan(drumKick), made);
      expect(pattern.notes.map((n) => n.p)).toEqual(pitches);
    },
  );

  it.each([
    {
      lock: "rhythm" as const,
      want: [
        [36, 0, 100],
        [37, 0.75, 50],
      ],
    },
    {
      lock: "melody" as const,
      want: [
        [36, 0, 100],
        [37, 0.5, 50],
      ],
    },
  ])("keeps by lanes with $lock", ({ lock, want }) => {
    const kept: PatternRecord = {
      ...finishPattern(drumPlan(true), made),
      notes: [
        { p: 36, s: 0, d: 0.25, v: 120 },
        { p: 37, s: 0.75, d: 0.25, v: 90 },
      ],
    };
    const fresh = {
      name: "x",
      notes: [
        { p: 36, s: 0, d: 0.25, v: 100 },
        { p: 37, s: 0.5, d: 0.25, v: 50 },
        { p: 70, s: 1.5, d: 0.25, v: 70 },
      ],
    };
    const pattern = finishPattern(drumPlan(true, lock, kept), fresh);
    const got = pattern.notes.map((n) => [n.p, n.s, n.v]);
    expect(got).toEqual(want);
  });

  it("keeps only lane notes, whatever made them (an AI reply, say)", () => {
    const reply = {
      name: "AI drums",
      notes: [
        { p: 36, s: 0, d: 0.25, v: 120 },
        { p: 67, s: 0.5, d: 0.25, v: 100 },
        { p: 42, s: 0.5, d: 0.25, v: 80 },
        { p: 35, s: 1, d: 0.25, v: 90 },
      ],
      ai: true as const,
    };
    const pattern = finishPattern(drumPlan(true), reply);
    expect(pattern.notes.map((n) => n.p)).toEqual([36, 42]);
  });

  it.each([
    ["a lead", "drums", "rhythm"],
    ["a lead", "drums", "melody"],
    ["a lead", "drums", "firstHalf"],
    ["drums", "acid", "rhythm"],
    ["drums", "acid", "melody"],
    ["drums", "acid", "firstHalf"],
  ] as const)(
    "keeps nothing of %s in %s under %s, and says so",
    (from, to, lock) => {
      const source: PatternRecord =
        from === "drums"
          ? { ...shown, part: "drums", notes: made.notes }
          : { ...shown, bars: 2 };
      const planned = plan(
        planGeneration(
          { ...defaultSettings, part: to, lock, bars: 4 },
          source,
          false,
          130,
        ),
      );
      expect(planned.keepSource).toBeNull();
      expect(planned.request.bars).toBe(4);
      expect(readyStatus("builtin", planned)).toBe(
        `Pattern ready (${keepSkippedNote}). Drag the piano roll into your DAW.`,
      );
      const pattern = finishPattern(
        planned,
        builtinPattern(planned, source, 21),
      );
      if (to === "drums")
        expect(
          pattern.notes.every((n) =>
            [36, 37, 39, 42, 45, 46, 51, 70].includes(n.p),
          ),
        ).toBe(true);
      else {
        // A monophonic acid in its own key: one note at a time, no drum lanes.
        const starts = pattern.notes.map((n) => n.s);
        expect(new Set(starts).size).toBe(starts.length);
        expect(pattern.notes.some((n) => n.p === 36 || n.p === 42)).toBe(false);
      }
    },
  );

  it.each([
    ["a lead kept in an acid", "lead", "acid"],
    ["drums kept in drums", "drums", "drums"],
  ] as const)("still keeps %s", (_, from, to) => {
    const source: PatternRecord =
      from === "drums" ? { ...shown, part: "drums", notes: made.notes } : shown;
    const planned = plan(
      planGeneration(
        { ...defaultSettings, part: to, lock: "rhythm" },
        source,
        false,
        130,
      ),
    );
    expect(planned.keepSource).toBe(source);
    expect(planned.keepSkipped).toBeUndefined();
  });

  it("varies a drum pattern on the grid and keeps its floor", () => {
    const current = finishPattern(drumPlan(true), {
      name: "C# drums #1",
      notes: [0, 1, 2, 3, 4, 5, 6, 7].map((s) => ({
        p: 36,
        s,
        d: 0.25,
        v: 120,
      })),
    });
    const plan = { ...drumPlan(true), variation: true };
    const result = builtinPattern(plan, current, 7);
    expect(
      result.notes.filter((n) => n.p === 36 && n.s % 1 === 0),
    ).toHaveLength(8);
  });
});
