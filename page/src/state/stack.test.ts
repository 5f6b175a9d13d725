import { describe, expect, it } from "vitest";
import type { PatternRecord } from "./pattern";
import {
  addLayer,
  emptyStack,
  freeChannel,
  isSounding,
  loopNotes,
  maxLayers,
  removeLayer,
  replaceLayer,
  replaceSelected,
  selectLayer,
  selectedPattern,
  setChannel,
  soundingIndices,
  stackBars,
  stackName,
  stackOf,
  swingStack,
  toggleMute,
  toggleSolo,
  type StackRecord,
} from "./stack";

const pattern = (name: string, over: Partial<PatternRecord> = {}) => ({
  name,
  bars: 4,
  root: 9,
  scale: "minor" as const,
  part: "lead" as const,
  notes: [{ p: 57, s: 0, d: 1, v: 100 }],
  ...over,
});

function stackWith(...names: string[]): StackRecord {
  return names.reduce(
    (stack, name) => addLayer(stack, pattern(name)),
    emptyStack,
  );
}

const names = (stack: StackRecord) => stack.layers.map((l) => l.pattern.name);

describe("building a stack", () => {
  it("starts empty and takes its first pattern on channel 1", () => {
    expect(selectedPattern(emptyStack)).toBeNull();
    const one = replaceSelected(emptyStack, pattern("a"));
    expect(one.layers).toEqual([
      { pattern: pattern("a"), channel: 1, muted: false, solo: false },
    ]);
    expect(stackOf(pattern("a")).layers).toEqual(one.layers);
  });

  it("adds layers on the lowest free channel and selects the new one", () => {
    let stack = stackWith("a", "b");
    expect(stack.layers.map((l) => l.channel)).toEqual([1, 2]);
    expect(stack.selected).toBe(1);
    stack = setChannel(stack, 0, 3);
    stack = addLayer(stack, pattern("c"));
    expect(stack.layers.map((l) => l.channel)).toEqual([3, 2, 1]);
    expect(selectedPattern(stack)?.name).toBe("c");
  });

  it("puts a drum layer on channel 10 while it is free, else on the lowest free one", () => {
    const drums = pattern("d", { part: "drums" });
    let stack = addLayer(stackWith("a"), drums);
    expect(stack.layers.map((l) => l.channel)).toEqual([1, 10]);
    stack = addLayer(stack, drums);
    expect(stack.layers.map((l) => l.channel)).toEqual([1, 10, 2]);
  });

  it("holds at most six layers", () => {
    const full = stackWith(
      ...Array.from({ length: maxLayers }, (_, i) => `${i}`),
    );
    expect(addLayer(full, pattern("x"))).toBe(full);
  });

  it("gives channel 1 again once all sixteen are taken", () => {
    let stack = stackWith("a");
    for (let channel = 1; channel <= 16; channel++)
      stack = {
        ...stack,
        layers: [...stack.layers, { ...stack.layers[0], channel }],
      };
    expect(freeChannel(stack)).toBe(1);
  });

  it("replaces only the selected layer's pattern, keeping its switches", () => {
    let stack = toggleMute(stackWith("a", "b"), 1);
    stack = replaceSelected(stack, pattern("b2"));
    expect(names(stack)).toEqual(["a", "b2"]);
    expect(stack.layers[1]).toMatchObject({ channel: 2, muted: true });
  });

  it("never changes the stack it was given", () => {
    const before = stackWith("a", "b");
    const copy = structuredClone(before);
    toggleMute(before, 0);
    toggleSolo(before, 1);
    setChannel(before, 0, 9);
    removeLayer(before, 0);
    replaceSelected(before, pattern("z"));
    expect(before).toEqual(copy);
  });
});

describe("removing and selecting", () => {
  it.each<[number, number, string[], number]>([
    [0, 2, ["b", "c"], 1],
    [2, 2, ["a", "b"], 1],
    [1, 0, ["a", "c"], 0],
    [1, 1, ["a", "c"], 1],
  ])(
    "removes layer %i with %i selected, leaving %j and selecting %i",
    (index, selected, left, nowSelected) => {
      const stack = removeLayer(
        { ...stackWith("a", "b", "c"), selected },
        index,
      );
      expect(names(stack)).toEqual(left);
      expect(stack.selected).toBe(nowSelected);
    },
  );

  it("keeps the last layer and ignores indices outside", () => {
    const one = stackWith("a");
    expect(removeLayer(one, 0)).toBe(one);
    const two = stackWith("a", "b");
    expect(removeLayer(two, 5)).toBe(two);
    expect(selectLayer(two, 5)).toBe(two);
    expect(selectLayer(two, 0).selected).toBe(0);
  });
});

describe("mute and solo", () => {
  it.each<[string, (s: StackRecord) => StackRecord, number[]]>([
    ["nothing switched", (s) => s, [0, 1, 2]],
    ["one muted", (s) => toggleMute(s, 1), [0, 2]],
    ["one soloed", (s) => toggleSolo(s, 2), [2]],
    [
      "two soloed, one of them muted",
      (s) => toggleMute(toggleSolo(toggleSolo(s, 0), 1), 0),
      [0, 1],
    ],
    ["all muted", (s) => toggleMute(toggleMute(toggleMute(s, 0), 1), 2), []],
    [
      "solo switched off again",
      (s) => toggleSolo(toggleSolo(s, 1), 1),
      [0, 1, 2],
    ],
  ])("with %s sounds %j", (_, change, sounding) => {
    const stack = change(stackWith("a", "b", "c"));
    expect(soundingIndices(stack)).toEqual(sounding);
    expect(isSounding(stack, 7)).toBe(false);
  });
});

describe("lengths and names", () => {
  it("loops a shorter layer over the longest and cuts a longer one", () => {
    const notes = [
      { p: 60, s: 0, d: 1, v: 100 },
      { p: 62, s: 7, d: 4, v: 90 },
    ];
    expect(loopNotes(notes, 2, 4)).toEqual([
      { p: 60, s: 0, d: 1, v: 100 },
      { p: 62, s: 7, d: 4, v: 90 },
      { p: 60, s: 8, d: 1, v: 100 },
      { p: 62, s: 15, d: 1, v: 90 },
    ]);
    expect(loopNotes(notes, 2, 1)).toEqual([{ p: 60, s: 0, d: 1, v: 100 }]);
    expect(loopNotes(notes, 0, 4)).toEqual([]);
  });

  it("measures the longest layer", () => {
    const stack = addLayer(stackWith("a"), pattern("b", { bars: 16 }));
    expect(stackBars(stack.layers)).toBe(16);
    expect(stackBars([])).toBe(0);
  });

  it.each([
    ["A lead #537", "lead", "A stack #537"],
    ["A lead #537 v2", "lead", "A stack #537 v2"],
    ["C# offbass #100", "offbass", "C# stack #100"],
    ["Night Drive", "acid", "Night Drive stack"],
  ] as const)(
    "names a stack whose first layer is %j %s: %j",
    (name, part, expected) => {
      const stack = addLayer(
        stackOf(pattern(name, { part })),
        pattern("other"),
      );
      expect(stackName(stack)).toBe(expected);
    },
  );
});

describe("replaceLayer", () => {
  it("replaces the given layer and selects it", () => {
    const stack = replaceLayer(stackWith("a", "b", "c"), 0, pattern("a2"));
    expect(names(stack)).toEqual(["a2", "b", "c"]);
    expect(stack.selected).toBe(0);
  });

  it("ignores an index outside the stack", () => {
    const stack = stackWith("a");
    expect(replaceLayer(stack, 3, pattern("x"))).toBe(stack);
  });
});

describe("swingStack", () => {
  it("swings every layer alike and leaves the stack it was given straight", () => {
    const offbeat = [
      { p: 57, s: 0, d: 0.25, v: 100 },
      { p: 57, s: 0.25, d: 0.25, v: 100 },
    ];
    const stack = addLayer(
      stackOf(pattern("a", { notes: offbeat })),
      pattern("b", { bars: 2, notes: offbeat }),
    );
    const swung = swingStack(stack, 1);
    for (const layer of swung.layers)
      expect(layer.pattern.notes).toEqual([
        { p: 57, s: 0, d: 0.25, v: 100 },
        { p: 57, s: 1 / 3, d: 0.25 - 1 / 12, v: 100 },
      ]);
    expect(swung.layers.map((l) => [l.channel, l.pattern.bars])).toEqual([
      [1, 4],
      [2, 2],
    ]);
    expect(stack.layers[1].pattern.notes).toEqual(offbeat);
  });

  it.each([0, -1, NaN])("gives the very stack at swing %d", (swing) => {
    const stack = stackWith("a", "b");
    expect(swingStack(stack, swing)).toBe(stack);
  });
});
