import { describe, expect, it } from "vitest";
import type { Note } from "../../music/notes";
import type { PatternRecord } from "../../state/pattern";
import {
  addNote,
  clickSelection,
  copySelection,
  dragBeats,
  dragResizeBeats,
  dragRows,
  dragVelocity,
  duplicateSelection,
  eraseSelection,
  freshMemory,
  moveSelection,
  noteAt,
  pasteClip,
  rectSelection,
  remembered,
  resizeSelection,
  rowUnit,
  seedText,
  selectAll,
  setVelocity,
  toggleDrumHit,
  velocityLine,
  type Move,
  type RowUnit,
} from "./noteEditing";

const n = (p: number, s: number, d: number, v = 100): Note => ({ p, s, d, v });

/** A minor, 4 bars (16 beats), seed 42. */
function lead(notes: Note[]): PatternRecord {
  const base = { name: "A lead #1", bars: 4, root: 9 };
  return { ...base, scale: "minor", part: "lead", seed: 42, notes };
}

/** C major, 2 bars (8 beats). */
function major(notes: Note[]): PatternRecord {
  const base = { name: "C chords #2", bars: 2, root: 0 };
  return { ...base, scale: "major", part: "chords", seed: 7, notes };
}

/** Drums, 2 bars. */
function drums(notes: Note[]): PatternRecord {
  const base = { name: "C drums #3", bars: 2, root: 0 };
  return { ...base, scale: "minor", part: "drums", seed: 9, notes };
}

const memory = { length: 0.25, velocity: 100 };

describe("memory of the last note", () => {
  it("starts at one grid step and velocity 100, then follows the last note", () => {
    expect(freshMemory(1 / 3)).toEqual({ length: 1 / 3, velocity: 100 });
    expect(remembered(n(60, 2, 1.5, 80))).toEqual({
      length: 1.5,
      velocity: 80,
    });
  });
});

describe("addNote", () => {
  const c = n(60, 1, 1, 90);
  it.each([
    [
      "in the cell under the pointer, one step long",
      lead([]),
      { beat: 1.3, pitch: 60 },
      { step: 0.25, memory, force: false },
      [n(60, 1.25, 0.25)],
    ],
    [
      "on a 1/8 triplet cell",
      lead([]),
      { beat: 0.7, pitch: 60 },
      { step: 1 / 3, memory, force: false },
      [n(60, 2 / 3, 0.25)],
    ],
    [
      "of the remembered length and velocity",
      lead([]),
      { beat: 2, pitch: 57 },
      { step: 0.25, memory: { length: 1.5, velocity: 64 }, force: false },
      [n(57, 2, 1.5, 64)],
    ],
    [
      "off the key when forcing is off",
      lead([]),
      { beat: 0, pitch: 61 },
      { step: 0.25, memory, force: false },
      [n(61, 0, 0.25)],
    ],
    [
      "C# in A minor forced to C, the lower on a tie with D",
      lead([]),
      { beat: 0, pitch: 61 },
      { step: 0.25, memory, force: true },
      [n(60, 0, 0.25)],
    ],
    [
      "F# in A minor forced to F",
      lead([]),
      { beat: 0, pitch: 66 },
      { step: 0.25, memory, force: true },
      [n(65, 0, 0.25)],
    ],
    [
      "G# in A minor forced to G",
      lead([]),
      { beat: 0, pitch: 68 },
      { step: 0.25, memory, force: true },
      [n(67, 0, 0.25)],
    ],
    [
      "A# in C major forced to A",
      major([]),
      { beat: 0, pitch: 70 },
      { step: 0.25, memory, force: true },
      [n(69, 0, 0.25)],
    ],
    [
      "E in C major kept",
      major([]),
      { beat: 0, pitch: 64 },
      { step: 0.25, memory, force: true },
      [n(64, 0, 0.25)],
    ],
    [
      "at the pattern's last sixteenth, cut at its end",
      lead([]),
      { beat: 15.9, pitch: 60 },
      { step: 0.25, memory: { length: 2, velocity: 100 }, force: false },
      [n(60, 15.75, 0.25)],
    ],
    [
      "at pitch 0 and at pitch 127",
      lead([n(127, 0, 1)]),
      { beat: 0, pitch: 0 },
      { step: 1, memory, force: false },
      [n(0, 0, 0.25), n(127, 0, 1)],
    ],
    [
      "in place of a note at the same pitch and start",
      lead([c]),
      { beat: 1.1, pitch: 60 },
      { step: 0.25, memory, force: false },
      [n(60, 1, 0.25)],
    ],
    [
      "before a note of its pitch, which cuts the new one short",
      lead([c]),
      { beat: 0.5, pitch: 60 },
      { step: 0.5, memory: { length: 2, velocity: 100 }, force: false },
      [n(60, 0.5, 0.5), c],
    ],
  ])("adds a note %s", (_, pattern, at, options, notes) => {
    const edit = addNote(pattern, at, options);
    expect(edit.pattern).toEqual({ ...pattern, notes, edited: true });
    const added = notes.findIndex(
      (note) => note.s === edit.pattern.notes[edit.selection[0]]?.s,
    );
    expect(edit.selection).toEqual([added]);
  });

  it.each([
    ["past the pattern's end", lead([]), { beat: 16, pitch: 60 }],
    ["before its start", lead([]), { beat: -0.1, pitch: 60 }],
    ["above pitch 127", lead([]), { beat: 0, pitch: 128 }],
    ["below pitch 0", lead([]), { beat: 0, pitch: -1 }],
    ["off the lanes of drums", drums([]), { beat: 0, pitch: 60 }],
    [
      "identical to a note already there",
      lead([n(60, 1, 0.25)]),
      { beat: 1, pitch: 60 },
    ],
  ])("adds nothing %s: the same pattern", (_, pattern, at) => {
    const edit = addNote(pattern, at, { step: 0.25, memory, force: false });
    expect(edit.pattern).toBe(pattern);
    expect(edit.selection).toEqual([]);
  });

  it("adds on a drum lane without forcing it into a key", () => {
    const pattern = drums([]);
    const at = { beat: 0, pitch: 42 };
    const edit = addNote(pattern, at, { step: 0.25, memory, force: true });
    expect(edit.pattern.notes).toEqual([n(42, 0, 0.25)]);
  });
});

describe("toggleDrumHit", () => {
  const hat = n(42, 1, 0.25, 90);
  it.each([
    [
      "adds a sixteenth hit in the cell under the pointer",
      [],
      { beat: 1.3, pitch: 42 },
      [n(42, 1.25, 0.25, 70)],
      [0],
    ],
    [
      "removes the hit of that lane there",
      [hat],
      { beat: 1.2, pitch: 42 },
      [],
      [],
    ],
    [
      "adds beside a hit of another lane",
      [hat],
      { beat: 1, pitch: 36 },
      [n(36, 1, 0.25, 70), hat],
      [0],
    ],
    [
      "adds on the last sixteenth",
      [],
      { beat: 7.99, pitch: 45 },
      [n(45, 7.75, 0.25, 70)],
      [0],
    ],
  ])("%s", (_, notes, at, expected, selection) => {
    const edit = toggleDrumHit(drums(notes), at, 70);
    expect(edit.pattern.notes).toEqual(expected);
    expect(edit.pattern.edited).toBe(true);
    expect(edit.selection).toEqual(selection);
  });

  it.each([
    ["a row that is no lane", { beat: 1, pitch: 43 }],
    ["past the end", { beat: 8, pitch: 42 }],
  ])("changes nothing on %s", (_, at) => {
    const pattern = drums([hat]);
    expect(toggleDrumHit(pattern, at, 70).pattern).toBe(pattern);
  });
});

describe("selecting", () => {
  it.each([
    [[1, 3], 2, false, [2]],
    [[1, 3], 2, true, [1, 2, 3]],
    [[1, 3], 3, true, [1]],
    [[], 0, true, [0]],
  ])("%j clicked at %s (Shift %s) gives %j", (before, index, shift, after) => {
    expect(clickSelection(before, index, shift)).toEqual(after);
  });

  const pattern = lead([
    n(60, 0, 1),
    n(64, 0.5, 0.25),
    n(67, 2, 2),
    n(72, 3.75, 0.25),
  ]);
  it.each([
    ["a note's inside", [0.5, 0.5], [60, 60], [], [0]],
    ["across pitches and time, any way round", [3, 0.25], [70, 62], [], [1, 2]],
    ["touching a note's start", [2, 2.1], [67, 67], [], [2]],
    ["only where a note ends, not touching it", [1, 1.5], [60, 60], [], []],
    ["added to a Shift selection", [3.8, 4], [72, 72], [0], [0, 3]],
  ])("a rectangle over %s", (_, beats, pitches, base, expected) => {
    const rect = {
      beats: beats as [number, number],
      pitches: pitches as [number, number],
    };
    expect(rectSelection(pattern, rect, base)).toEqual(expected);
  });

  it("selects all", () => {
    expect(selectAll(pattern)).toEqual([0, 1, 2, 3]);
    expect(selectAll(lead([]))).toEqual([]);
  });

  it.each([
    [{ beat: 0.5, pitch: 60 }, 0],
    [{ beat: 1, pitch: 60 }, -1],
    [{ beat: 3.9, pitch: 72.2 }, 3],
    [{ beat: 2, pitch: 66 }, -1],
  ])("finds the note under %j: %s", (at, index) => {
    expect(noteAt(pattern, at)).toBe(index);
  });
});

describe("dragging", () => {
  it.each([
    [n(60, 1, 1), 0.3, 0.25, 0.25],
    [n(60, 1, 1), 0.1, 0.25, 0],
    [n(60, 1.1, 1), 0.3, 0.25, 0.4],
    [n(60, 0, 1), 0.4, 1 / 3, 1 / 3],
    [n(60, 0, 1), 0.04, 1 / 32, 1 / 32],
  ])("%j moved %s on a %s grid moves %s", (note, raw, step, beats) => {
    expect(dragBeats(note, raw, step)).toBeCloseTo(beats, 12);
  });

  it.each([
    [n(60, 1, 1), 0.3, 0.25, 0.25],
    [n(60, 1, 0.9), 0, 0.25, 0.1],
    [n(60, 1, 1), -0.9, 0.25, -1],
  ])("%j stretched %s on a %s grid resizes %s", (note, raw, step, beats) => {
    expect(dragResizeBeats(note, raw, step)).toBeCloseTo(beats, 12);
  });

  it.each([
    [lead([]), 60, 64, "semitone", 4],
    // A minor: 60 C, 62 D, 64 E, 65 F, 67 G.
    [lead([]), 60, 64, "degree", 2],
    [lead([]), 60, 66, "degree", 3],
    [lead([]), 60, 59, "degree", -1],
    [lead([]), 61, 62, "degree", 1],
    [lead([]), 61, 60, "degree", -1],
    [lead([]), 60, 60, "degree", 0],
    // Lanes bottom up: 36 kick, 37 rim, 39 clap, 42 closed hat, 46 open hat.
    [drums([]), 36, 46, "lane", 4],
    [drums([]), 46, 37, "lane", -3],
    [drums([]), 36, 60, "lane", 0],
  ])(
    "%#: from %s to the row %s moves %s rows of %s",
    (pattern, from, to, unit, rows) => {
      expect(dragRows(pattern, from, to, unit as RowUnit)).toBe(rows);
    },
  );

  it.each([
    [lead([]), false, "semitone"],
    [lead([]), true, "degree"],
    [drums([]), true, "lane"],
    [drums([]), false, "lane"],
  ])("%#: a row is a %s", (pattern, force, unit) => {
    expect(rowUnit(pattern, force)).toBe(unit);
  });
});

describe("moveSelection", () => {
  const move = (over: Partial<Move>): Move => ({
    beats: 0,
    step: 0.25,
    rows: 0,
    unit: "semitone",
    ...over,
  });
  const c = n(60, 1, 1, 90);
  const e = n(64, 2, 0.5, 80);
  const g = n(67, 0, 4, 70);
  it.each([
    [
      "later by a step",
      lead([c, e]),
      [0],
      move({ beats: 0.25 }),
      [n(60, 1.25, 1, 90), e],
      [0],
    ],
    [
      "up by semitones",
      lead([c, e]),
      [0, 1],
      move({ rows: 2 }),
      [n(62, 1, 1, 90), n(66, 2, 0.5, 80)],
      [0, 1],
    ],
    // A minor: C up a tone is D, E up a tone is F; C# (off the key) up is D.
    [
      "up a scale tone",
      lead([c, e]),
      [0, 1],
      move({ rows: 1, unit: "degree" }),
      [n(62, 1, 1, 90), n(65, 2, 0.5, 80)],
      [0, 1],
    ],
    [
      "down two scale tones",
      lead([c]),
      [0],
      move({ rows: -2, unit: "degree" }),
      [n(57, 1, 1, 90)],
      [0],
    ],
    [
      "an off-key note up a scale tone",
      lead([n(61, 0, 1)]),
      [0],
      move({ rows: 1, unit: "degree" }),
      [n(62, 0, 1)],
      [0],
    ],
    // C major: B up a tone is C, E up a tone is F.
    [
      "up a tone in C major",
      major([n(71, 0, 1), n(64, 0, 1)]),
      [0, 1],
      move({ rows: 1, unit: "degree" }),
      [n(65, 0, 1), n(72, 0, 1)],
      [0, 1],
    ],
    [
      "an octave up",
      lead([c]),
      [0],
      move({ rows: 1, unit: "octave" }),
      [n(72, 1, 1, 90)],
      [0],
    ],
    [
      "earlier, stopped at the start by whole steps",
      lead([c, e]),
      [0, 1],
      move({ beats: -1.5 }),
      [n(60, 0, 1, 90), n(64, 1, 0.5, 80)],
      [0, 1],
    ],
    [
      "later, stopped on the last step inside",
      lead([c, e]),
      [0, 1],
      move({ beats: 20 }),
      [n(60, 14.75, 1, 90), n(64, 15.75, 0.25, 80)],
      [0, 1],
    ],
    [
      "a bar later, near the end by whole bars",
      lead([n(60, 9, 1)]),
      [0],
      move({ beats: 8, step: 4 }),
      [n(60, 13, 1)],
      [0],
    ],
    [
      "on a triplet grid",
      lead([n(60, 0, 1)]),
      [0],
      move({ beats: 2 / 3, step: 1 / 3 }),
      [n(60, 2 / 3, 1)],
      [0],
    ],
    [
      "up, stopped at pitch 127",
      lead([n(120, 0, 1), n(125, 1, 1)]),
      [0, 1],
      move({ rows: 5 }),
      [n(122, 0, 1), n(127, 1, 1)],
      [0, 1],
    ],
    [
      "down, stopped at pitch 0",
      lead([n(2, 0, 1)]),
      [0],
      move({ rows: -12 }),
      [n(0, 0, 1)],
      [0],
    ],
    [
      "onto a note, which it replaces",
      lead([c, e]),
      [0],
      move({ beats: 1, rows: 4 }),
      [n(64, 2, 1, 90)],
      [0],
    ],
    [
      "onto a note's tail, which it cuts",
      lead([g, c]),
      [1],
      move({ beats: 1, rows: 7 }),
      [n(67, 0, 2, 70), n(67, 2, 1, 90)],
      [1],
    ],
    [
      "a lane up",
      drums([n(36, 0, 0.25), n(42, 0.5, 0.25)]),
      [0, 1],
      move({ rows: 1, unit: "lane" }),
      [n(37, 0, 0.25), n(46, 0.5, 0.25)],
      [0, 1],
    ],
    [
      "up, stopped at the top lane",
      drums([n(70, 0, 0.25)]),
      [0],
      move({ rows: 3, unit: "lane" }),
      [n(45, 0, 0.25)],
      [0],
    ],
  ])("moves %s", (_, pattern, selection, m, notes, after) => {
    const edit = moveSelection(pattern, selection, m);
    expect(edit.pattern.notes.length).toBe(notes.length);
    edit.pattern.notes.forEach((note, i) => {
      expect(note.p).toBe(notes[i].p);
      expect(note.s).toBeCloseTo(notes[i].s, 12);
      expect(note.d).toBeCloseTo(notes[i].d, 12);
      expect(note.v).toBe(notes[i].v);
    });
    expect(edit.pattern.edited).toBe(true);
    expect(edit.pattern.seed).toBe(pattern.seed);
    expect(edit.selection).toEqual(after);
    expect(pattern.notes).not.toBe(edit.pattern.notes);
  });

  it.each([
    ["not at all", lead([c]), [0], move({})],
    ["with nothing selected", lead([c]), [], move({ beats: 1, rows: 1 })],
    [
      "earlier from the start",
      lead([n(60, 0, 1)]),
      [0],
      move({ beats: -0.25 }),
    ],
    [
      "later from the last step",
      lead([n(60, 15.75, 0.25)]),
      [0],
      move({ beats: 0.25 }),
    ],
    [
      "a bar later when no bar fits",
      lead([n(60, 13, 1)]),
      [0],
      move({ beats: 4, step: 4 }),
    ],
    ["above 127", lead([n(127, 0, 1)]), [0], move({ rows: 1 })],
    [
      "an octave under 0",
      lead([n(11, 0, 1)]),
      [0],
      move({ rows: -1, unit: "octave" }),
    ],
    [
      "a drum hit by an octave",
      drums([n(36, 0, 0.25)]),
      [0],
      move({ rows: 1, unit: "octave" }),
    ],
    [
      "below the kick lane",
      drums([n(36, 0, 0.25)]),
      [0],
      move({ rows: -1, unit: "lane" }),
    ],
  ])(
    "moves nothing %s: the same pattern and selection",
    (_, pattern, selection, m) => {
      const edit = moveSelection(pattern, selection, m);
      expect(edit.pattern).toBe(pattern);
      expect(edit.selection).toBe(selection);
    },
  );

  it("leaves the pattern it was given alone", () => {
    const pattern = lead([c, e]);
    const before = JSON.stringify(pattern);
    moveSelection(pattern, [0, 1], move({ beats: 1, rows: 3 }));
    expect(JSON.stringify(pattern)).toBe(before);
  });
});

describe("resizeSelection", () => {
  const c = n(60, 1, 1);
  it.each([
    ["longer by a step", [c], [0], 0.25, [n(60, 1, 1.25)]],
    ["shorter by a step", [c], [0], -0.25, [n(60, 1, 0.75)]],
    ["to the shortest, 1/32 beat", [c], [0], -5, [n(60, 1, 1 / 32)]],
    ["at most to the pattern's end", [c], [0], 40, [n(60, 1, 15)]],
    [
      "only up to the next note of its pitch",
      [c, n(60, 3, 1)],
      [0],
      4,
      [n(60, 1, 2), n(60, 3, 1)],
    ],
    [
      "all selected alike",
      [c, n(62, 2, 0.5)],
      [0, 1],
      0.5,
      [n(60, 1, 1.5), n(62, 2, 1)],
    ],
  ])("resizes %s", (_, notes, selection, beats, expected) => {
    const edit = resizeSelection(lead(notes), selection, beats);
    expect(edit.pattern.notes).toEqual(expected);
    expect(edit.selection).toEqual(selection);
    expect(edit.pattern.edited).toBe(true);
  });

  it.each([
    ["already the shortest", [n(60, 1, 1 / 32)], -0.25],
    ["already at the end", [n(60, 15, 1)], 1],
    ["by nothing", [c], 0],
  ])("resizes nothing %s", (_, notes, beats) => {
    const pattern = lead(notes);
    expect(resizeSelection(pattern, [0], beats).pattern).toBe(pattern);
  });
});

describe("erasing and the clipboard", () => {
  const a = n(57, 0, 1);
  const c = n(60, 1, 1.5);
  const e = n(64, 6, 0.5);

  it("erases the selection and selects nothing", () => {
    const edit = eraseSelection(lead([a, c, e]), [0, 2]);
    expect(edit).toEqual({
      pattern: { ...lead([c]), edited: true },
      selection: [],
    });
  });

  it("erases nothing without a selection", () => {
    const pattern = lead([a]);
    expect(eraseSelection(pattern, []).pattern).toBe(pattern);
  });

  it("copies the selected notes with their span", () => {
    expect(copySelection(lead([a, c, e]), [0, 1])).toEqual({
      notes: [a, c],
      start: 0,
      end: 2.5,
    });
    expect(copySelection(lead([a]), [])).toBeNull();
  });

  it.each([
    [
      "at the bar after the clip",
      [a, c],
      undefined,
      [a, c, n(57, 4, 1), n(60, 5, 1.5)],
      [2, 3],
    ],
    ["at the playhead", [a, c], 2, [a, c, n(57, 2, 1), n(60, 3, 1.5)], [2, 3]],
    ["over notes at the same places, changing nothing", [a, c], 0, [a, c], []],
    ["cut at the pattern's end", [a, c], 15, [a, c, n(57, 15, 1)], [2]],
  ])("pastes %s", (_, copied, at, expected, selection) => {
    const pattern = lead([a, c]);
    const clip = copySelection(lead(copied), [0, 1]);
    if (clip === null) throw new Error("no clip");
    const edit = pasteClip(pattern, clip, at);
    expect(edit.pattern.notes).toEqual(expected);
    expect(edit.selection).toEqual(selection);
  });

  it("pastes at the first bar when the bar after the clip lies past the end", () => {
    const clip = { notes: [n(60, 13, 1)], start: 13, end: 14 };
    const edit = pasteClip(lead([]), clip);
    expect(edit.pattern.notes).toEqual([n(60, 0, 1)]);
    expect(edit.selection).toEqual([0]);
  });

  it.each([
    ["one note right after itself", [c], [0], [c, n(60, 2.5, 1.5)], [1]],
    [
      "notes by their span",
      [a, c],
      [0, 1],
      [a, c, n(57, 2.5, 1), n(60, 3.5, 1.5)],
      [2, 3],
    ],
    [
      "near the end, the notes that fit",
      [n(60, 12, 1), n(62, 14, 1)],
      [0, 1],
      [n(60, 12, 1), n(62, 14, 1), n(60, 15, 1)],
      [2],
    ],
  ])("duplicates %s", (_, notes, selection, expected, after) => {
    const edit = duplicateSelection(lead(notes), selection);
    expect(edit.pattern.notes).toEqual(expected);
    expect(edit.selection).toEqual(after);
  });

  it.each([
    ["nothing selected", [c], []],
    ["the copy wholly past the end", [n(60, 8, 8)], [0]],
  ])(
    "duplicates nothing with %s, the selection kept",
    (_, notes, selection) => {
      const pattern = lead(notes);
      const edit = duplicateSelection(pattern, selection);
      expect(edit.pattern).toBe(pattern);
      expect(edit.selection).toBe(selection);
    },
  );

  it("pastes on drums only the notes on lanes", () => {
    const clip = {
      notes: [n(36, 0, 0.25), n(60, 0, 0.25)],
      start: 0,
      end: 0.25,
    };
    const edit = pasteClip(drums([]), clip, 1);
    expect(edit.pattern.notes).toEqual([n(36, 1, 0.25)]);
  });
});

describe("velocities", () => {
  const notes = [
    n(60, 0, 1, 100),
    n(62, 1, 1, 50),
    n(64, 2, 1, 20),
    n(65, 4, 1, 80),
  ];

  it.each([
    [1, 90, [100, 90, 20, 80]],
    [2, 200, [100, 50, 127, 80]],
    [2, 0, [100, 50, 1, 80]],
    [0, 64.6, [65, 50, 20, 80]],
  ])("sets note %s to %s", (index, velocity, expected) => {
    const edit = setVelocity(lead(notes), index, velocity, [index]);
    expect(edit.pattern.notes.map((note) => note.v)).toEqual(expected);
    expect(edit.selection).toEqual([index]);
  });

  it.each([
    [
      "over notes between the points",
      { beat: 0, velocity: 40 },
      { beat: 2, velocity: 120 },
      [],
      [40, 80, 120, 80],
    ],
    [
      "drawn right to left alike",
      { beat: 2, velocity: 120 },
      { beat: 0, velocity: 40 },
      [],
      [40, 80, 120, 80],
    ],
    [
      "over the selected notes only",
      { beat: 0, velocity: 40 },
      { beat: 2, velocity: 120 },
      [1],
      [100, 80, 20, 80],
    ],
    [
      "clamped to 1..127",
      { beat: 1, velocity: 300 },
      { beat: 4, velocity: -30 },
      [],
      [100, 127, 127, 1],
    ],
    [
      "at a single beat",
      { beat: 4, velocity: 10 },
      { beat: 4, velocity: 30 },
      [],
      [100, 50, 20, 30],
    ],
  ])("draws a line %s", (_, from, to, selection, expected) => {
    const edit = velocityLine(lead(notes), from, to, selection);
    expect(edit.pattern.notes.map((note) => note.v)).toEqual(expected);
  });

  it.each([
    [
      "scales the selection by the stem's ratio",
      [0, 1, 2],
      1,
      75,
      [127, 75, 30, 80],
    ],
    ["down, at least 1", [1, 2, 3], 3, 4, [100, 3, 1, 4]],
    [
      "sets only the stem's note outside the selection",
      [0, 1],
      3,
      40,
      [100, 50, 20, 40],
    ],
    [
      "sets only the stem's note without a selection",
      [],
      2,
      70,
      [100, 50, 70, 80],
    ],
  ])("a stem drag %s", (_, selection, index, velocity, expected) => {
    const edit = dragVelocity(lead(notes), selection, index, velocity);
    expect(edit.pattern.notes.map((note) => note.v)).toEqual(expected);
    expect(edit.selection).toEqual(selection);
  });

  it("gives the same pattern when no velocity changes", () => {
    const pattern = lead(notes);
    expect(setVelocity(pattern, 1, 50, []).pattern).toBe(pattern);
    expect(dragVelocity(pattern, [0, 1], 1, 50).pattern).toBe(pattern);
  });
});

describe("the edited mark", () => {
  it("keeps the seed, the name and every other member", () => {
    const pattern = { ...lead([n(60, 0, 1)]), ai: true as const };
    const edit = eraseSelection(pattern, [0]);
    expect(edit.pattern).toEqual({ ...pattern, notes: [], edited: true });
  });

  it.each([
    [42, false, "seed 42"],
    [42, true, "seed 42 · edited"],
    [0, true, "seed 0 · edited"],
  ])("seed %s, edited %s, reads %j", (seed, edited, text) => {
    expect(seedText(seed, edited)).toBe(text);
  });
});
