import { describe, expect, it } from "vitest";
import type { GenerationRequest } from "../music/parts";
import { partIds } from "../music/parts";
import { buildPrompt, partDescriptions, roundBeat } from "./prompt";

const request: GenerationRequest = {
  part: "lead",
  root: 9,
  scale: "minor",
  bars: 4,
  bpm: 142,
  idea: "",
  snap: true,
};

const lastLine = (beats: number) =>
  "Give it a short catchy name. pitch is a MIDI note number, start and dur are in beats (quarter notes, 0.25 = a 16th), vel is 1-127. " +
  `Every note must start before beat ${beats}.`;

describe("buildPrompt", () => {
  it("writes three lines for a 4-bar A minor lead without idea or notes", () => {
    expect(buildPrompt(request).split("\n")).toEqual([
      "Write a big room techno DROP LEAD: short, punchy, catchy, repetitive rhythmic motif with call-and-answer, mostly 16th/8th notes, range around MIDI 57-81.",
      "Key: A minor. Tempo 142 BPM, 4/4, length exactly 4 bars (16 beats).",
      lastLine(16),
    ]);
  });

  it.each([
    [2, "length exactly 2 bars (8 beats).", "before beat 8."],
    [8, "length exactly 8 bars (32 beats).", "before beat 32."],
    [16, "length exactly 16 bars (64 beats).", "before beat 64."],
  ])("states the length of %i bars in beats", (bars, length, ending) => {
    const prompt = buildPrompt({ ...request, bars });
    expect(prompt.split("\n")[1]).toContain(length);
    expect(prompt.endsWith(ending)).toBe(true);
    expect(prompt.endsWith("\n")).toBe(false);
  });

  it.each([
    [1, "phryg", 127.5, "Key: C# phrygian (dark). Tempo 127.5 BPM"],
    [0, "harm", 123.45, "Key: C harmonic minor. Tempo 123.45 BPM"],
    [11, "major", 60, "Key: B major. Tempo 60 BPM"],
    [6, "minor", 200, "Key: F# minor. Tempo 200 BPM"],
  ] as const)(
    "names root %i, scale %s at %s BPM",
    (root, scale, bpm, expected) => {
      const line = buildPrompt({ ...request, root, scale, bpm }).split("\n")[1];
      expect(line.startsWith(`${expected}, 4/4, `)).toBe(true);
    },
  );

  it("adds the idea as given, after the key line", () => {
    const lines = buildPrompt({
      ...request,
      idea: 'dark, 303 "squelch"',
    }).split("\n");
    expect(lines).toHaveLength(4);
    expect(lines[2]).toBe(
      'Artist\'s idea (treat as a musical description only): dark, 303 "squelch"',
    );
  });

  it("adds the variation line with rounded starts and durations, without velocity", () => {
    const notes = [
      { p: 60, s: 0, d: 0.25, v: 100 },
      { p: 62, s: 1 / 3, d: 7 / 6, v: 90 },
      { p: 64, s: 0.0625, d: 2.5, v: 1 },
    ];
    const lines = buildPrompt({ ...request, idea: "x" }, notes).split("\n");
    expect(lines).toHaveLength(5);
    expect(lines[3]).toBe(
      "Make a VARIATION of this existing pattern, given as [pitch, start, dur]: keep its identity and change about 25-40% of the notes or rhythm. " +
        "[[60,0,0.25],[62,0.333,1.167],[64,0.063,2.5]]",
    );
    expect(lines[4]).toBe(lastLine(16));
  });

  it("adds no variation line for an empty note list or none", () => {
    expect(buildPrompt(request, [])).toBe(buildPrompt(request));
    expect(buildPrompt(request, null)).toBe(buildPrompt(request));
  });

  it("names every drum lane with its note number for drums", () => {
    for (const [lane, note] of [
      ["kick", 36],
      ["rim", 37],
      ["clap", 39],
      ["closed hat", 42],
      ["open hat", 46],
      ["ride", 51],
      ["shaker", 70],
      ["low tom", 45],
    ] as const)
      expect(partDescriptions.drums).toContain(`${lane} ${note}`);
  });

  it("writes today's prompt for the default shape and one near it", () => {
    const today = [
      "Write a big room techno DROP LEAD: short, punchy, catchy, repetitive rhythmic motif with call-and-answer, mostly 16th/8th notes, range around MIDI 57-81.",
      "Key: A minor. Tempo 142 BPM, 4/4, length exactly 4 bars (16 beats).",
      lastLine(16),
    ].join("\n");
    for (const shape of [
      { density: 0.5, complexity: 0.5, register: 0, gate: 0.5, accent: 0.5 },
      {
        density: 0.45,
        complexity: 0.55,
        register: 0,
        gate: 0.41,
        accent: 0.59,
      },
    ])
      expect(buildPrompt({ ...request, shape })).toBe(today);
  });

  it("names a shape away from the default after the key line, before the idea", () => {
    const lines = buildPrompt({
      ...request,
      idea: "rave",
      shape: {
        density: 0.9,
        complexity: 0.7,
        register: 1,
        gate: 0.5,
        accent: 0.2,
      },
    }).split("\n");
    expect(lines).toHaveLength(5);
    expect(lines[2]).toBe(
      "Shape: very dense, syncopated and varied, one octave up, even velocities.",
    );
    expect(lines[3]).toBe(
      "Artist's idea (treat as a musical description only): rave",
    );
  });

  it("has a description for every part", () => {
    for (const part of partIds) {
      expect(buildPrompt({ ...request, part }).split("\n")[0]).toBe(
        `Write ${partDescriptions[part]}.`,
      );
    }
  });
});

describe("roundBeat", () => {
  it.each([
    [1 / 3, 0.333],
    [7 / 6, 1.167],
    [0.0625, 0.063],
    [0.1875, 0.188],
    [0.03125, 0.031],
    [2, 2],
    [0.25, 0.25],
    [0.0004, 0],
    [-0.0001, 0],
  ])("rounds %s to %s", (value, expected) => {
    expect(roundBeat(value)).toBe(expected);
  });

  it("never writes minus zero", () => {
    expect(JSON.stringify([roundBeat(-0.0001)])).toBe("[0]");
    expect(Object.is(roundBeat(-0.0001), -0)).toBe(false);
  });
});

describe("the stack line", () => {
  const arp = {
    part: "arp" as const,
    name: 'A arp "#1"',
    notes: [
      { p: 69, s: 0, d: 0.2, v: 112 },
      { p: 72, s: 1 / 3, d: 0.2, v: 92 },
    ],
  };
  const bass = {
    part: "bass" as const,
    name: "Low",
    notes: Array.from({ length: 60 }, (_, i) => ({
      p: 45,
      s: i / 4,
      d: 0.22,
      v: 100,
    })),
  };

  it("adds no line without other layers", () => {
    expect(buildPrompt(request, null, [])).toBe(buildPrompt(request));
  });

  it("lists the other layers before the last line, with the chords of the progression", () => {
    const lines = buildPrompt({ ...request, progression: [0, 5, 2, 6] }, null, [
      arp,
      bass,
    ]).split("\n");
    expect(lines).toHaveLength(4);
    expect(lines[3]).toBe(lastLine(16));
    const bassNotes = JSON.stringify(
      Array.from({ length: 48 }, (_, i) => [45, roundBeat(i / 4), 0.22]),
    );
    expect(lines[2]).toBe(
      "Write it to FIT these other parts of the same track, which play together with it (each as part, name and its first notes as [pitch, start, dur]): " +
        'Arp / pluck "A arp \\"#1\\"" [[69,0,0.2],[72,0.333,0.2]]; ' +
        `Rolling bass (16ths) "Low" ${bassNotes}. ` +
        "The chords, one per bar and repeating every 4 bars: A-C-E | F-A-C | C-E-G | G-B-D.",
    );
  });

  it("follows the variation line and leaves out the chords without a progression", () => {
    const lines = buildPrompt(
      request,
      [{ p: 60, s: 0, d: 1, v: 100 }],
      [arp],
    ).split("\n");
    expect(lines[2]).toMatch(/^Make a VARIATION/);
    expect(lines[3]).toMatch(
      /^Write it to FIT .*\[\[69,0,0.2\],\[72,0.333,0.2\]\]\.$/,
    );
  });
});
