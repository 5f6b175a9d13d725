// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { parseMidi } from "midi-file";
import { describe, expect, it } from "vitest";
import { chordFit } from "../music/chords";
import { writeMidiFile } from "../midi/writeMidiFile";
import { canvasCalls } from "../test/jsdomSetup";
import {
  fakeBridge,
  fakeClockPerTest,
  fakePlayer,
  flush,
  lastSaved,
  renderScreen,
  wait,
} from "../test/fakeScreen";
import { swingStack } from "../state/stack";
import { previewLayers, stackExport } from "./stackWorkflow";
import { deriveSeed } from "../music/seed";

// The main screen's stack: adding, selecting, routing, muting, soloing and removing
// layers, new chords, the key offer, the keyboard, the preview, the roll and the files.

let bridge: ReturnType<typeof fakeBridge>;
let player: ReturnType<typeof fakePlayer>;

async function mount(stored = "") {
  ({ bridge, player } = renderScreen({ stored, seed: 11 }));
  await flush();
}

const saved = () => lastSaved(bridge);

const button = (name: string) =>
  screen.getByRole("button", { name }) as HTMLButtonElement;
const click = (name: string) => fireEvent.click(button(name));
const select = (id: string, value: string) =>
  fireEvent.change(document.getElementById(id) as HTMLElement, {
    target: { value },
  });
const rows = () => [...document.querySelectorAll(".layers > li")];
const rowText = () =>
  rows().map((row) => row.querySelector(".layer-part")?.textContent);
const selectedRow = () => rows().findIndex((row) => row.matches(".sel"));
const patternName = () => document.querySelector(".meta b")?.textContent;
const press = (key: string, target: Element | Window = window) =>
  fireEvent.keyDown(target, { key });

/** Generates a lead, then adds a bass and an arp: three layers, the arp selected. */
async function threeLayers() {
  await mount();
  click("Generate");
  select("addpart", "bass");
  click("+ Add part");
  select("addpart", "arp");
  click("+ Add part");
}

fakeClockPerTest();

describe("building a stack", () => {
  it("adds parts on new channels that follow the stack's chords, and saves the stack", async () => {
    await threeLayers();
    expect(rowText()).toEqual([
      "Drop lead",
      "Rolling bass (16ths)",
      "Arp / pluck",
    ]);
    expect(selectedRow()).toBe(2);
    expect((document.getElementById("part") as HTMLSelectElement).value).toBe(
      "arp",
    );
    expect(screen.getByRole("status").textContent).toBe(
      "Part added. Drag the piano roll into your DAW.",
    );
    const document_ = await saved();
    const { stack } = document_;
    expect(stack.layers.map((l) => [l.channel, l.muted, l.solo])).toEqual([
      [1, false, false],
      [2, false, false],
      [3, false, false],
    ]);
    expect(stack.selected).toBe(2);
    expect(document_.pattern).toEqual(stack.layers[2].pattern);
    for (const { pattern } of stack.layers.slice(1)) {
      const fit = chordFit(pattern, stack.progression, pattern.notes);
      expect(fit.chordTones / fit.onEighths).toBeGreaterThanOrEqual(0.9);
    }
  });

  it("adds the first part to an empty stack", async () => {
    await mount();
    select("addpart", "chords");
    click("+ Add part");
    expect(rowText()).toEqual(["Breakdown chords"]);
    expect(button("Remove layer 1").disabled).toBe(true);
  });

  it("stops adding at six layers", async () => {
    await mount();
    for (let i = 0; i < 6; i++) click("+ Add part");
    expect(rows()).toHaveLength(6);
    expect(button("+ Add part").disabled).toBe(true);
  });

  it("regenerates only the selected layer on Generate, over the stack's chords", async () => {
    await threeLayers();
    const before = (await saved()).stack;
    fireEvent.click(rows()[1]);
    click("Generate");
    const after = (await saved()).stack;
    expect(after.progression).toEqual(before.progression);
    expect(after.layers[0]).toEqual(before.layers[0]);
    expect(after.layers[2]).toEqual(before.layers[2]);
    expect(after.layers[1].pattern.name).not.toBe(
      before.layers[1].pattern.name,
    );
    expect(after.layers[1].pattern.part).toBe("bass");
  });

  it("removes a layer and keeps the selection on the same layer", async () => {
    await threeLayers();
    click("Remove layer 1");
    expect(rowText()).toEqual(["Rolling bass (16ths)", "Arp / pluck"]);
    expect(selectedRow()).toBe(1);
    click("Undo");
    expect(rows()).toHaveLength(3);
  });

  it("routes a layer to another channel", async () => {
    await threeLayers();
    fireEvent.change(screen.getByLabelText("Channel of layer 2"), {
      target: { value: "10" },
    });
    expect((await saved()).stack.layers[1].channel).toBe(10);
  });
});

describe("selecting, muting and soloing", () => {
  it("selects by clicking a row and shows its part, key and length in the menus", async () => {
    await threeLayers();
    fireEvent.click(rows()[0]);
    expect(selectedRow()).toBe(0);
    expect(patternName()).toMatch(/^A lead #\d{3}$/);
    expect((document.getElementById("part") as HTMLSelectElement).value).toBe(
      "lead",
    );
    // Selection is not an edit: Undo still takes back the last added part.
    click("Undo");
    expect(rows()).toHaveLength(2);
  });

  it("answers 1 to 6, M and S on the window but not inside a field", async () => {
    await threeLayers();
    press("1");
    expect(selectedRow()).toBe(0);
    press("2");
    press("m");
    press("S");
    press("9");
    expect(selectedRow()).toBe(1);
    expect(button("Mute layer 2").getAttribute("aria-pressed")).toBe("true");
    expect(button("Solo layer 2").getAttribute("aria-pressed")).toBe("true");
    press("3", document.getElementById("bpm") as HTMLElement);
    press("m", document.getElementById("root") as HTMLElement);
    fireEvent.keyDown(window, { key: "1", ctrlKey: true });
    expect(selectedRow()).toBe(1);
    expect(button("Mute layer 2").getAttribute("aria-pressed")).toBe("true");
    click("Undo");
    expect(button("Solo layer 2").getAttribute("aria-pressed")).toBe("false");
    expect(button("Mute layer 2").getAttribute("aria-pressed")).toBe("true");
  });

  it("previews the sounding layers: the selected one with the chosen sound, the others along", async () => {
    await threeLayers();
    click("Mute layer 1");
    click("▶ Preview");
    const [notes, , bars, part, , beat, others] = player.play.mock.calls[0];
    const { stack } = await saved();
    expect([notes, bars, part, beat]).toEqual([
      stack.layers[2].pattern.notes,
      4,
      "arp",
      0,
    ]);
    expect(others).toEqual([
      {
        notes: stack.layers[1].pattern.notes,
        bars: 4,
        part: "bass",
      },
    ]);
    click("Solo layer 1");
    expect(player.play).toHaveBeenCalledTimes(2);
    const [mainNotes, , , , , , soloed] = player.play.mock.calls[1];
    expect(mainNotes).toEqual([]);
    expect(soloed).toEqual([
      { notes: stack.layers[0].pattern.notes, bars: 4, part: "lead" },
    ]);
  });

  it("stops the preview when no layer sounds any more", async () => {
    await threeLayers();
    click("▶ Preview");
    for (const n of [1, 2, 3]) click(`Mute layer ${n}`);
    expect(player.stop).toHaveBeenCalled();
    expect(button("▶ Preview").disabled).toBe(true);
    expect(button("Save .mid…").disabled).toBe(true);
  });

  it("draws the other sounding layers faintly in their colours under the selected one", async () => {
    await threeLayers();
    const fills = () => canvasCalls.map((c) => String(c.fillStyle));
    expect(fills()).toContain("rgba(198, 255, 61, 0.3)");
    expect(fills()).toContain("rgba(255, 159, 61, 0.3)");
    expect(fills().some((f) => f.startsWith("rgba(255, 92, 200, 0."))).toBe(
      true,
    );
    canvasCalls.length = 0;
    click("Mute layer 2");
    expect(fills()).toContain("rgba(198, 255, 61, 0.3)");
    expect(fills()).not.toContain("rgba(255, 159, 61, 0.3)");
  });
});

describe("chords and key", () => {
  it("draws a new progression and makes every layer anew over it", async () => {
    await threeLayers();
    const before = (await saved()).stack;
    click("New progression");
    const after = (await saved()).stack;
    expect(after.progression).not.toEqual(before.progression);
    expect(after.layers.map((l) => [l.pattern.part, l.channel])).toEqual(
      before.layers.map((l) => [l.pattern.part, l.channel]),
    );
    for (const [i, layer] of after.layers.entries())
      expect(layer.pattern.name).not.toBe(before.layers[i].pattern.name);
    expect(document.querySelector(".stack-head span")?.textContent).toMatch(
      /^Am · [A-G]#?m? · [A-G]#?m?(dim)? · [A-G]#?m?(dim)?$/,
    );
  });

  it("remakes a lone lead over the new chords on New progression, not only their names", async () => {
    await mount();
    click("Generate");
    const before = (await saved()).stack;
    click("New progression");
    const after = (await saved()).stack;
    expect(after.progression).not.toEqual(before.progression);
    expect(after.layers[0].pattern.notes).not.toEqual(
      before.layers[0].pattern.notes,
    );
    const share = (progression: typeof after.progression) => {
      const { notes } = after.layers[0].pattern;
      const fit = chordFit(after.layers[0].pattern, progression, notes);
      return fit.chordTones / fit.onEighths;
    };
    expect(share(after.progression)).toBeGreaterThan(share(before.progression));
  });

  it("offers Apply to all layers when the key changes, and changes nothing until asked", async () => {
    await threeLayers();
    expect(
      screen.queryByRole("button", { name: "Apply to all layers" }),
    ).toBeNull();
    const before = (await saved()).stack;
    select("root", "2");
    select("bars", "8");
    expect((await saved()).stack).toEqual(before);
    click("Apply to all layers");
    const after = (await saved()).stack;
    expect(after.layers.map((l) => [l.pattern.root, l.pattern.bars])).toEqual([
      [2, 8],
      [2, 8],
      [2, 8],
    ]);
    expect(after.progression).toEqual(before.progression);
    expect(
      screen.queryByRole("button", { name: "Apply to all layers" }),
    ).toBeNull();
  });
});

describe("seeds in a stack", () => {
  const typeSeed = (text: string) =>
    fireEvent.change(screen.getByLabelText("Seed"), {
      target: { value: text },
    });

  it("remakes every layer on New progression from the seeds derived from the typed one, over the new chords", async () => {
    await threeLayers();
    const before = (await saved()).stack;
    typeSeed("9");
    click("New progression");
    const { stack } = await saved();
    expect(stack.layers.map((l) => l.pattern.seed)).toEqual(
      [1, 2, 3].map((i) => deriveSeed(9, i)),
    );
    expect(stack.layers.map((l) => [l.pattern.part, l.channel])).toEqual(
      before.layers.map((l) => [l.pattern.part, l.channel]),
    );
    let onEighths = 0;
    let chordTones = 0;
    for (const { pattern } of stack.layers) {
      const fit = chordFit(pattern, stack.progression, pattern.notes);
      onEighths += fit.onEighths;
      chordTones += fit.chordTones;
    }
    expect(chordTones / onEighths).toBeGreaterThanOrEqual(0.8);
  });

  it("makes the same new progression and layers from the same typed seed", async () => {
    await threeLayers();
    typeSeed("9");
    click("New progression");
    const first = (await saved()).stack;
    click("Undo");
    click("New progression");
    expect((await saved()).stack).toEqual(first);
  });

  it.each(["+ Add part", "New progression"])(
    "answers %s with the seed error for a bad entry, changing nothing",
    async (action) => {
      await threeLayers();
      const before = (await saved()).stack;
      typeSeed("4294967296");
      click(action);
      expect(screen.getByRole("status").textContent).toBe(
        "Seed must be a whole number from 0 to 4294967295.",
      );
      expect((await saved()).stack).toEqual(before);
    },
  );
});

describe("files of a stack", () => {
  it("saves the sounding layers as a format-1 file named after the stack", async () => {
    await threeLayers();
    click("Mute layer 2");
    click("Save .mid…");
    const [bytes, fileName] = bridge.saveMidi.mock.calls[0];
    const { stack } = await saved();
    const number = /#(\d{3})$/.exec(stack.layers[0].pattern.name)?.[1];
    expect(fileName).toBe(`Lumeno_A_stack_#${number}_A_142bpm.mid`);
    const midi = parseMidi(bytes);
    expect(midi.header.format).toBe(1);
    expect(midi.tracks).toHaveLength(3);
    expect(midi.tracks[0][0]).toMatchObject({
      type: "trackName",
      text: `A stack #${number}`,
    });
    expect(midi.tracks[1][0]).toMatchObject({
      text: stack.layers[0].pattern.name,
    });
    expect(midi.tracks[2][0]).toMatchObject({
      text: stack.layers[2].pattern.name,
    });
    const channels = midi.tracks[2]
      .filter((e) => e.type === "noteOn")
      .map((e) => ("channel" in e ? e.channel : -1));
    expect(new Set(channels)).toEqual(new Set([2]));
  });

  it("hands over the selected part alone, or the one sounding layer, as today's file", async () => {
    await threeLayers();
    const { stack } = await saved();
    const today = (i: number) =>
      writeMidiFile(stack.layers[i].pattern.notes, {
        bpm: 142,
        bars: 4,
        name: stack.layers[i].pattern.name,
      });
    click("Selected part");
    expect((await saved()).settings.exportScope).toBe("part");
    click("Save .mid…");
    expect(bridge.saveMidi.mock.calls[0][0]).toEqual(today(2));
    expect(bridge.saveMidi.mock.calls[0][1]).toMatch(
      /^Lumeno_A_arp_#\d{3}_A_142bpm\.mid$/,
    );
    click("Whole stack");
    click("Solo layer 2");
    click("Save .mid…");
    expect(bridge.saveMidi.mock.calls[1][0]).toEqual(today(1));
  });

  it("swings every layer alike in the file and the preview", async () => {
    await threeLayers();
    const knob = screen.getByRole("slider", { name: "Swing" });
    fireEvent.keyDown(knob, { key: "ArrowUp" });
    fireEvent.keyDown(knob, { key: "ArrowUp" });
    const { stack, settings } = await saved();
    expect(settings.swing).toBeCloseTo(0.1, 9);
    const heard = swingStack(stack, settings.swing);
    click("Save .mid…");
    expect(bridge.saveMidi.mock.calls[0][0]).toEqual(
      stackExport(heard, "stack", 142)?.bytes,
    );
    expect(bridge.saveMidi.mock.calls[0][0]).not.toEqual(
      stackExport(stack, "stack", 142)?.bytes,
    );
    click("▶ Preview");
    expect(player.play.mock.calls[0][0]).toEqual(heard.layers[2].pattern.notes);
    expect(player.play.mock.calls[0][6]).toEqual(previewLayers(heard));
  });

  it("shows the toggle only for a stack of two or more", async () => {
    await mount();
    click("Generate");
    expect(screen.queryByRole("group", { name: "Save and drag" })).toBeNull();
    click("+ Add part");
    expect(screen.getByRole("group", { name: "Save and drag" })).toBeTruthy();
  });
});

describe("a stored stack", () => {
  it("loads its layers and selection and shows the selected pattern", async () => {
    await threeLayers();
    click("Mute layer 1");
    fireEvent.click(rows()[1]);
    const text = bridge.setUiState.mock.calls.at(-1)?.[0] ?? "";
    await wait(150);
    const stored = bridge.setUiState.mock.calls.at(-1)?.[0] ?? text;
    cleanup();
    await mount(stored);
    expect(rows()).toHaveLength(3);
    expect(selectedRow()).toBe(1);
    expect(patternName()).toMatch(/^A bass #\d{3}$/);
    expect(button("Mute layer 1").getAttribute("aria-pressed")).toBe("true");
    expect(button("Undo").disabled).toBe(true);
  });
});

describe("stacks meeting drums and the older controls", () => {
  const menu = (id: string) =>
    (document.getElementById(id) as HTMLSelectElement).value;

  it("adds a melodic part to a stack of drums in the key the menus say, and keeps it there", async () => {
    await mount();
    select("part", "drums");
    click("Generate");
    select("part", "acid");
    select("root", "4");
    select("addpart", "acid");
    click("+ Add part");
    const { stack, settings } = await saved();
    expect(stack.layers[1].pattern).toMatchObject({ part: "acid", root: 4 });
    expect(settings.root).toBe(4);
    expect(menu("root")).toBe("4");
    expect(document.querySelector(".stack-head span")?.textContent).toMatch(
      /^Em · /,
    );
    // Selecting the drums keeps the melodic key in the menus, and no key offer.
    fireEvent.click(rows()[0]);
    expect(menu("part")).toBe("drums");
    expect(menu("root")).toBe("4");
    expect(
      screen.queryByRole("button", { name: "Apply to all layers" }),
    ).toBeNull();
  });

  it("shows the selected layer in the menus after Undo and Redo, so Generate acts on it", async () => {
    await mount();
    click("Generate");
    select("addpart", "stabs");
    click("+ Add part");
    expect(menu("part")).toBe("stabs");
    click("Undo");
    expect(rowText()).toEqual(["Drop lead"]);
    expect(menu("part")).toBe("lead");
    click("Generate");
    expect((await saved()).stack.layers[0].pattern.part).toBe("lead");
    click("Undo");
    click("Redo");
    expect(menu("part")).toBe("lead");
  });

  it("keeps the drums and says nothing of them on New progression, remaking the melodic layers", async () => {
    await mount();
    select("part", "acid");
    click("Generate");
    select("addpart", "stabs");
    click("+ Add part");
    select("addpart", "drums");
    click("+ Add part");
    const before = (await saved()).stack;
    click("New progression");
    const after = (await saved()).stack;
    expect(after.layers[2]).toEqual(before.layers[2]);
    for (const i of [0, 1])
      expect(after.layers[i].pattern.notes).not.toEqual(
        before.layers[i].pattern.notes,
      );
    expect(screen.getByRole("status").textContent).toBe(
      "New progression. Drag the piano roll into your DAW.",
    );
  });

  it("forgets the history when the host's stored document is read again, so Undo cannot bring back an older stack", async () => {
    await threeLayers();
    const stored = JSON.stringify({
      v: 1,
      settings: { part: "bass" },
      pattern: {
        name: "A bass #555",
        bars: 4,
        root: 9,
        scale: "minor",
        part: "bass",
        notes: [{ p: 45, s: 0, d: 1, v: 100 }],
      },
      midiOut: true,
    });
    bridge.getUiState.mockImplementation(async () => stored);
    bridge.editorEvent("editorClosed");
    bridge.editorEvent("editorReopened");
    await flush();
    expect(patternName()).toBe("A bass #555");
    expect(button("Undo").disabled).toBe(true);
    fireEvent.keyDown(window, { key: "z", ctrlKey: true });
    expect(patternName()).toBe("A bass #555");
  });
});
