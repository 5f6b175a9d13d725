// @vitest-environment jsdom
import {
  cleanup,
  fireEvent,
  render,
  screen,
  within,
} from "@testing-library/react";
import { parseMidi } from "midi-file";
import { describe, expect, it, vi } from "vitest";
import type { Api, HostInfo } from "../bridge/api";
import { defaultSettings, serializeUiState } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import { writeMidiFile } from "../midi/writeMidiFile";
import { partIds } from "../music/parts";
import { deriveSeed } from "../music/seed";
import { swingNotes } from "../music/swing";
import { fakeContextFactory } from "../test/fakeAudio";
import { canvasCalls, sizeCanvases } from "../test/jsdomSetup";
import { pageGenerate } from "../test/pageGenerate";
import { mulberry32 } from "../test/random";
import {
  browserHost,
  fakeBridge,
  fakeClockPerTest,
  fakePlayer,
  flush,
  lastSaved,
  renderScreen,
  wait,
} from "../test/fakeScreen";
import { App, swingSettleMs } from "./App";
import { PreviewPlayer } from "./preview/PreviewPlayer";
import {
  builtinPattern,
  finishPattern,
  planGeneration,
  type GenerationPlan,
} from "./workflow";

let bridge: ReturnType<typeof fakeBridge>;
let player: ReturnType<typeof fakePlayer>;

async function mount(
  options: { stored?: string; host?: HostInfo; native?: boolean } = {},
) {
  const drawn = renderScreen({ ...options, seed: 42 });
  ({ bridge, player } = drawn);
  await flush();
  return drawn.view;
}

/** The document the screen saves once its 150 ms have passed. */
const saved = () => lastSaved(bridge);

const button = (name: string) => screen.getByRole("button", { name });
const status = () => screen.getByRole("status");
const meta = () => document.querySelector(".meta") as HTMLElement;
const patternName = () => meta().querySelector("b")?.textContent;
const select = (id: string, value: string) =>
  fireEvent.change(document.getElementById(id) as HTMLElement, {
    target: { value },
  });
const ready = "Drag the piano roll into your DAW.";

function storedPattern(over: Partial<PatternRecord> = {}): string {
  const pattern: PatternRecord = {
    name: "X v0",
    bars: 4,
    root: 9,
    scale: "minor",
    part: "lead",
    notes: [
      { p: 57, s: 0, d: 1, v: 100 },
      { p: 64, s: 2, d: 1, v: 100 },
    ],
    ...over,
  };
  return serializeUiState(defaultSettings, pattern, true);
}

fakeClockPerTest();

describe("the first start", () => {
  it("invites a Generate, shows the empty roll and disables Preview and Save", async () => {
    await mount();
    expect(status().textContent).toBe(
      "Press Generate, then drag the piano roll into your DAW.",
    );
    expect(status().className).toBe("status");
    expect(
      canvasCalls.some(
        (c) =>
          c.method === "fillText" &&
          c.args[0] === "No notes yet: press Generate",
      ),
    ).toBe(true);
    expect(button("▶ Preview")).toHaveProperty("disabled", true);
    expect(button("Save .mid…")).toHaveProperty("disabled", true);
    expect(button("Undo")).toHaveProperty("disabled", true);
    expect(button("Redo")).toHaveProperty("disabled", true);
    expect(patternName()).toBe("–");
    expect(meta().textContent).toContain("0 notes");
    expect(document.querySelector(".drag-src")?.className).toBe("drag-src");
    expect(document.querySelector(".drag-hint")).toBeNull();
  });

  it("starts from a document read before its first render, without asking for it", async () => {
    const stored = storedPattern();
    const drawn = renderScreen({ stored, seed: 42, readBefore: true });
    ({ bridge, player } = drawn);
    expect(patternName()).toBe(JSON.parse(stored).pattern.name);
    await flush();
    expect(bridge.getUiState).not.toHaveBeenCalled();
    expect((await saved()).pattern?.notes).toEqual(
      JSON.parse(stored).pattern.notes,
    );
  });

  it("answers Variation with an error in the error look", async () => {
    await mount();
    expect(button("Variation")).toHaveProperty("disabled", false);
    fireEvent.click(button("Variation"));
    expect(status().textContent).toBe(
      "Generate something first, then press Variation.",
    );
    expect(status().className).toBe("status err");
    expect(bridge.setUiState).toHaveBeenCalledTimes(0);
  });

  it("lays out the header, the three cards and every control with its label", async () => {
    await mount();
    expect(screen.getByRole("heading").textContent).toBe("LUMENO · MIDI");
    expect(screen.getByRole("heading").querySelector("b")?.textContent).toBe(
      "O",
    );
    for (const [label, id] of [
      ["Part", "part"],
      ["Bars", "bars"],
      ["Key", "root"],
      ["Scale", "scale"],
      ["When generating, keep", "lock"],
      ["BPM", "bpm"],
      ["Seed", "seed"],
      ["Force notes into the key", "snap"],
      ["Engine", "engine"],
    ]) {
      expect(screen.getByLabelText(label).id).toBe(id);
    }
    expect(document.querySelectorAll(".controls > .card")).toHaveLength(3);
    const part = screen.getByLabelText("Part");
    expect([...part.querySelectorAll("optgroup")].map((g) => g.label)).toEqual([
      "Leads & melodies",
      "Basslines (around the kick)",
      "Chords",
      "Drums",
    ]);
    expect(part.querySelectorAll("option")).toHaveLength(10);
    expect(
      [...screen.getByLabelText("Engine").querySelectorAll("option")].map(
        (o) => [o.value, o.textContent],
      ),
    ).toEqual([
      ["builtin", "Built-in generator"],
      ["key", "AI with your own API key"],
    ]);
    const bpm = screen.getByLabelText("BPM") as HTMLInputElement;
    expect([bpm.type, bpm.min, bpm.max, bpm.value]).toEqual([
      "number",
      "60",
      "200",
      "142",
    ]);
    const undo = document.querySelector(".btns.top > span.undo");
    expect(
      [...(undo?.querySelectorAll("button") ?? [])].map((b) => [
        b.textContent,
        b.title,
        b.className,
      ]),
    ).toEqual([
      ["↶", "Undo (⌘Z / Ctrl+Z)", "icon"],
      ["↷", "Redo (⇧⌘Z / Ctrl+Shift+Z)", "icon"],
    ]);
    expect(button("Generate").className).toBe("primary");
  });

  it("leaves out the host switches outside the plug-in and names the browser host", async () => {
    player = fakePlayer();
    render(<App player={player} />);
    await flush();
    expect(document.querySelector("header span")?.textContent).toBe(
      "Browser · vdev",
    );
    expect(document.getElementById("follow")).toBeNull();
    expect(document.getElementById("midiout")).toBeNull();
  });

  it("gives the knob values to the player once at start", async () => {
    await mount();
    expect(player.setKnobs).toHaveBeenCalledWith({
      volume: 0.8,
      filter: 1,
      reso: 0,
      reverb: 0.5,
    });
  });
});

describe("a damaged stored document", () => {
  const storedNotes = (notes: unknown[]) =>
    JSON.stringify({
      v: 1,
      pattern: { ...JSON.parse(storedPattern()).pattern, notes },
    });

  it("draws a pattern whose notes hold a null element (it used to blank the page)", async () => {
    await mount({ stored: storedNotes([null, { p: 57, s: 0, d: 1, v: 100 }]) });
    expect(patternName()).toBe("X v0");
    expect(meta().textContent).toContain("1 notes");
    expect(button("▶ Preview")).toHaveProperty("disabled", false);
  });

  it("keeps only the usable note of pitch 1e9, start -5 and duration 1e308 (they used to take the tab down)", async () => {
    await mount({
      stored: storedNotes([
        { p: 1e9, s: 0, d: 1, v: 100 },
        { p: 60, s: -5, d: 1, v: 100 },
        { p: 62, s: 2, d: 1e308, v: 100 },
      ]),
    });
    expect(meta().textContent).toContain("1 notes");
    fireEvent.click(button("Save .mid…"));
    const [bytes] = bridge.saveMidi.mock.calls[0];
    expect(bytes.length).toBeLessThan(100);
    expect((await saved()).pattern?.notes).toEqual([
      { p: 62, s: 2, d: 14, v: 100 },
    ]);
  });

  it.each([0, -120])(
    "previews and saves a stored tempo of %s at 142 BPM",
    async (bpm) => {
      const stored = JSON.parse(storedPattern());
      stored.settings.bpm = bpm;
      stored.settings.followHost = false;
      await mount({ stored: JSON.stringify(stored) });
      fireEvent.click(button("▶ Preview"));
      expect(player.play.mock.calls[0][1]).toBe(142);
      fireEvent.click(button("Save .mid…"));
      const [bytes, fileName] = bridge.saveMidi.mock.calls[0];
      expect(fileName).toMatch(/_A_142bpm\.mid$/);
      expect(parseMidi(bytes).tracks[0][1]).toMatchObject({
        type: "setTempo",
        microsecondsPerBeat: 422535,
      });
    },
  );
});

describe("Generate and Variation", () => {
  it("makes a 4-bar lead in A minor from the defaults, named by root, part and number", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    expect(status().textContent).toBe(`Pattern ready. ${ready}`);
    const name = patternName() as string;
    expect(name).toMatch(/^A lead #[1-9]\d\d$/);
    const { pattern } = await saved();
    expect(pattern).toMatchObject({
      name,
      bars: 4,
      root: 9,
      scale: "minor",
      part: "lead",
    });
    const notes = pattern?.notes ?? [];
    expect(notes.length).toBeGreaterThan(0);
    expect(Math.max(...notes.map((n) => n.s + n.d))).toBeLessThanOrEqual(16);
    expect(meta().textContent).toContain(`${notes.length} notes`);
    expect(button("▶ Preview")).toHaveProperty("disabled", false);
    expect(button("Save .mid…")).toHaveProperty("disabled", false);
    const area = document.querySelector(".drag-src") as HTMLElement;
    expect(area.className).toBe("drag-src ready");
    expect(area.title).toBe("Drag into your DAW or piano roll");
    expect(document.querySelector(".drag-hint")?.textContent).toBe(
      "⇱ Drag into your DAW or piano roll",
    );
  });

  it("raises the version with each Variation", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const name = patternName();
    fireEvent.click(button("Variation"));
    expect(patternName()).toBe(`${name} v2`);
    expect(status().textContent).toBe(`Variation ready. ${ready}`);
    fireEvent.click(button("Variation"));
    expect(patternName()).toBe(`${name} v3`);
  });

  it("counts v0 as the first version", async () => {
    await mount({ stored: storedPattern({ name: "X v0" }) });
    expect(patternName()).toBe("X v0");
    fireEvent.click(button("Variation"));
    expect(patternName()).toBe("X v2");
  });

  it("names what a keep mode kept", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    select("lock", "rhythm");
    fireEvent.click(button("Variation"));
    expect(status().textContent).toBe(
      `Variation ready (kept: rhythm). ${ready}`,
    );
    select("lock", "firstHalf");
    fireEvent.click(button("Generate"));
    expect(status().textContent).toBe(
      `Pattern ready (kept: first half). ${ready}`,
    );
  });

  it("keeps the pattern's key in a variation whatever the Key menu says, and shows it in the menus again", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    select("root", "2");
    select("part", "acid");
    fireEvent.click(button("Variation"));
    const { pattern, settings } = await saved();
    expect(pattern).toMatchObject({ root: 9, part: "lead" });
    expect(settings).toMatchObject({ root: 9, part: "lead" });
    expect(patternName()).toMatch(/^A lead #\d{3} v2$/);
  });

  it("keeps the pattern's length under a keep mode, ignoring Bars, and shows it in the menus again", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    select("lock", "melody");
    select("bars", "8");
    fireEvent.click(button("Generate"));
    const { pattern, settings } = await saved();
    expect(pattern?.bars).toBe(4);
    expect(settings.bars).toBe(4);
  });

  it("uses the Bars menu again without a keep mode", async () => {
    await mount();
    select("bars", "8");
    select("part", "arp");
    fireEvent.click(button("Generate"));
    const { pattern } = await saved();
    expect(pattern).toMatchObject({ bars: 8, part: "arp" });
    expect(patternName()).toMatch(/^A arp #\d{3}$/);
  });
});

describe("undo and redo", () => {
  it("returns to the empty screen and back", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const name = patternName();
    fireEvent.click(button("Undo"));
    expect(status().textContent).toBe("Undone. Redo brings it back.");
    expect(patternName()).toBe("–");
    expect(meta().textContent).toContain("0 notes");
    expect(button("▶ Preview")).toHaveProperty("disabled", true);
    expect(button("Undo")).toHaveProperty("disabled", true);
    expect((await saved()).pattern).toBeNull();
    fireEvent.click(button("Redo"));
    expect(status().textContent).toBe("Redone.");
    expect(patternName()).toBe(name);
    expect(button("Redo")).toHaveProperty("disabled", true);
  });

  it("answers Ctrl+Z and Cmd+Shift+Z on the window, always with the current history", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const first = patternName();
    fireEvent.click(button("Variation"));
    fireEvent.click(button("Variation"));
    fireEvent.keyDown(window, { key: "z", ctrlKey: true });
    expect(patternName()).toBe(`${first} v2`);
    fireEvent.keyDown(document.body, { key: "z", ctrlKey: true });
    expect(patternName()).toBe(first);
    fireEvent.keyDown(window, { key: "Z", metaKey: true, shiftKey: true });
    expect(patternName()).toBe(`${first} v2`);
    expect(status().textContent).toBe("Redone.");
  });

  it("ignores Ctrl+Z typed inside a field or menu", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const name = patternName();
    for (const id of ["bpm", "root"]) {
      const field = document.getElementById(id) as HTMLElement;
      const notPrevented = fireEvent.keyDown(field, {
        key: "z",
        ctrlKey: true,
      });
      expect(notPrevented).toBe(true);
    }
    expect(patternName()).toBe(name);
    expect(status().textContent).toBe(`Pattern ready. ${ready}`);
  });
});

describe("the BPM field and the host's tempo", () => {
  it("stores 200 for 250 and 142 for an empty field", async () => {
    await mount();
    const bpm = screen.getByLabelText("BPM") as HTMLInputElement;
    fireEvent.change(bpm, { target: { value: "250" } });
    expect((await saved()).settings.bpm).toBe(200);
    fireEvent.blur(bpm);
    expect(bpm.value).toBe("200");
    fireEvent.change(bpm, { target: { value: "" } });
    expect((await saved()).settings.bpm).toBe(142);
    fireEvent.blur(bpm);
    expect(bpm.value).toBe("142");
  });

  it("lets a tempo be typed digit by digit", async () => {
    await mount();
    const bpm = screen.getByLabelText("BPM") as HTMLInputElement;
    fireEvent.change(bpm, { target: { value: "1" } });
    expect(bpm.value).toBe("1");
    fireEvent.change(bpm, { target: { value: "12" } });
    fireEvent.change(bpm, { target: { value: "128" } });
    expect((await saved()).settings.bpm).toBe(128);
  });

  it("shows a host at 127.999 BPM as 128", async () => {
    await mount({
      host: {
        ...browserHost,
        bpm: 127.999,
        playing: true,
        format: "VST3",
        version: "1.0.0",
      },
      native: true,
    });
    expect(document.querySelector("header span")?.textContent).toBe(
      "VST3 · v1.0.0 · host 128 BPM ▶",
    );
  });

  it("follows a host at 120.456 BPM in the field and the file name, and lets go when it stops reporting", async () => {
    await mount({
      host: {
        ...browserHost,
        bpm: 120.456,
        format: "Standalone",
        version: "1.0.0",
      },
      native: true,
    });
    expect(document.querySelector("header span")?.textContent).toBe(
      "Standalone · v1.0.0 · host 120.46 BPM",
    );
    const bpm = screen.getByLabelText("BPM") as HTMLInputElement;
    expect([bpm.value, bpm.disabled]).toEqual(["120.46", true]);
    fireEvent.click(button("Generate"));
    fireEvent.click(button("Save .mid…"));
    const [bytes, fileName] = bridge.saveMidi.mock.calls[0];
    expect(fileName).toMatch(/^Lumeno_A_lead_#\d{3}_A_120bpm\.mid$/);
    expect(String.fromCharCode(...bytes.slice(0, 4))).toBe("MThd");
    // The settings' own tempo is never overwritten by the host's.
    expect((await saved()).settings.bpm).toBe(142);

    bridge.host = { ...bridge.host, bpm: 0 };
    await wait(1000);
    expect([bpm.value, bpm.disabled]).toEqual(["142", false]);
    fireEvent.click(button("Save .mid…"));
    expect(bridge.saveMidi.mock.calls[1][1]).toMatch(/_A_142bpm\.mid$/);
  });

  it("uses its own tempo while DAW tempo is off", async () => {
    await mount({ host: { ...browserHost, bpm: 120 }, native: true });
    const bpm = screen.getByLabelText("BPM") as HTMLInputElement;
    expect(bpm.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText("DAW tempo"));
    expect([bpm.value, bpm.disabled]).toEqual(["142", false]);
    expect((await saved()).settings.followHost).toBe(false);
  });

  it("asks the host at once and then every second", async () => {
    await mount();
    const first = bridge.getHostInfo.mock.calls.length;
    expect(first).toBeGreaterThanOrEqual(1);
    await wait(1000);
    expect(bridge.getHostInfo.mock.calls.length).toBe(first + 1);
    await wait(3000);
    expect(bridge.getHostInfo.mock.calls.length).toBe(first + 4);
  });
});

describe("the plug-in's switches", () => {
  it("binds MIDI out with DAW playback to the document's switch", async () => {
    await mount({ native: true });
    const midiOut = screen.getByLabelText(
      "MIDI out with DAW playback",
    ) as HTMLInputElement;
    expect(midiOut.id).toBe("midiout");
    expect(midiOut.closest("label")?.className).toBe("chk inline");
    expect(midiOut.checked).toBe(true);
    fireEvent.click(midiOut);
    expect((await saved()).midiOut).toBe(false);
  });
});

describe("dragging the pattern out", () => {
  it("starts exactly one drag once the pointer has moved 6 px", async () => {
    await mount();
    const area = document.querySelector(".drag-src") as HTMLElement;
    fireEvent.mouseDown(area, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.mouseMove(area, { buttons: 1, clientX: 15, clientY: 10 });
    expect(bridge.startDrag).not.toHaveBeenCalled(); // nothing to drag yet
    fireEvent.mouseUp(area);

    fireEvent.click(button("Generate"));
    fireEvent.mouseDown(area, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.mouseMove(area, { buttons: 1, clientX: 15, clientY: 10 });
    expect(bridge.startDrag).not.toHaveBeenCalled();
    fireEvent.mouseMove(area, { buttons: 1, clientX: 16, clientY: 10 });
    fireEvent.mouseMove(area, { buttons: 1, clientX: 40, clientY: 40 });
    expect(bridge.startDrag).toHaveBeenCalledTimes(1);
    const [bytes, fileName] = bridge.startDrag.mock.calls[0];
    expect(fileName).toMatch(/^Lumeno_A_lead_#\d{3}_A_142bpm\.mid$/);
    expect(bytes.length).toBeGreaterThan(22);
  });

  it("forgets the press on release or leaving, and needs the primary button held", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const area = document.querySelector(".drag-src") as HTMLElement;
    fireEvent.mouseDown(area, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.mouseUp(area);
    fireEvent.mouseMove(area, { buttons: 1, clientX: 30, clientY: 10 });
    fireEvent.mouseDown(area, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.mouseLeave(area);
    fireEvent.mouseMove(area, { buttons: 1, clientX: 30, clientY: 10 });
    fireEvent.mouseDown(area, { button: 2, clientX: 10, clientY: 10 });
    fireEvent.mouseMove(area, { buttons: 2, clientX: 30, clientY: 10 });
    fireEvent.mouseDown(area, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.mouseMove(area, { buttons: 0, clientX: 30, clientY: 10 });
    expect(bridge.startDrag).not.toHaveBeenCalled();
  });
});

describe("the preview", () => {
  it("starts from beat 0 with the pattern, tempo and sound settings, and stops", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const { pattern, settings } = await saved();
    fireEvent.click(button("▶ Preview"));
    expect(player.play).toHaveBeenCalledWith(
      pattern?.notes,
      142,
      4,
      "lead",
      settings.preview,
      0,
      [],
    );
    fireEvent.click(button("■ Stop"));
    expect(player.stop).toHaveBeenCalledTimes(1);
    expect(button("▶ Preview")).toBeTruthy();
  });

  it("stops when the plug-in closes the editor and keeps the page loaded", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    fireEvent.click(button("▶ Preview"));
    bridge.editorEvent("editorReopened");
    expect(player.stop).not.toHaveBeenCalled();
    bridge.editorEvent("editorClosed");
    expect(player.stop).toHaveBeenCalledTimes(1);
    expect(button("▶ Preview")).toBeTruthy();
  });

  it("takes a new pattern, sound or kick over at the running position", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    fireEvent.click(button("▶ Preview"));
    player.at = 5.5;
    fireEvent.click(button("Variation"));
    expect(player.play).toHaveBeenCalledTimes(2);
    expect(player.play.mock.calls[1][5]).toBe(5.5);
    fireEvent.change(screen.getByRole("combobox", { name: "Preview sound" }), {
      target: { value: "pad" },
    });
    expect(player.play).toHaveBeenCalledTimes(3);
    expect(player.play.mock.calls[2][4]).toMatchObject({ sound: "pad" });
    fireEvent.click(
      within(document.querySelector(".kick") as HTMLElement).getByRole(
        "checkbox",
      ),
    );
    expect(player.play).toHaveBeenCalledTimes(4);
    expect(player.play.mock.calls[3][4]).toMatchObject({ kick: false });
  });

  it("takes a new pattern over where the running loop sounds next on the audio clock, not 60 ms back", async () => {
    const factory = fakeContextFactory();
    const real = new PreviewPlayer(factory.create);
    render(
      <App
        bridge={fakeBridge("") as unknown as Api}
        player={real}
        random={mulberry32(3)}
      />,
    );
    await flush();
    fireEvent.click(button("Generate"));
    fireEvent.click(button("▶ Preview"));
    const ctx = factory.contexts[0];
    const before = real.startTime;
    ctx.currentTime = 1.3;
    fireEvent.click(button("Variation"));
    expect(real.playing).toBe(true);
    // Beat 0 of the new loop falls where the old loop's did, a whole number of passes on.
    const pass = real.loopBeats * real.spb;
    const shift = (((real.startTime - before) % pass) + pass) % pass;
    expect(Math.min(shift, pass - shift)).toBeLessThan(1e-9);
    real.stop();
  });

  it("passes knob changes to the player without restarting it", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    fireEvent.click(button("▶ Preview"));
    fireEvent.keyDown(screen.getByRole("slider", { name: "Volume" }), {
      key: "ArrowDown",
    });
    expect(player.setKnobs).toHaveBeenLastCalledWith({
      volume: expect.closeTo(0.75, 9),
      filter: 1,
      reso: 0,
      reverb: 0.5,
    });
    expect(player.play).toHaveBeenCalledTimes(1);
    expect((await saved()).settings.preview.volume).toBeCloseTo(0.75, 9);
  });

  it("does not start again for a new pattern while stopped", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    fireEvent.click(button("Variation"));
    expect(player.play).not.toHaveBeenCalled();
  });

  it("stops when undo returns to a pattern without notes (the kick looped on with Stop disabled)", async () => {
    await mount({ stored: storedPattern({ notes: [] }) });
    fireEvent.click(button("Generate"));
    fireEvent.click(button("▶ Preview"));
    fireEvent.click(button("Undo"));
    expect(meta().textContent).toContain("0 notes");
    expect(player.stop).toHaveBeenCalledTimes(1);
    expect(player.playing).toBe(false);
    expect(player.play).toHaveBeenCalledTimes(1);
    expect(button("▶ Preview")).toHaveProperty("disabled", true);
  });

  it("stops when undo returns to the empty screen", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    fireEvent.click(button("▶ Preview"));
    fireEvent.click(button("Undo"));
    expect(player.stop).toHaveBeenCalledTimes(1);
    expect(player.playing).toBe(false);
    const preview = button("▶ Preview");
    expect(preview).toHaveProperty("disabled", true);
  });
});

describe("seeds", () => {
  const typeSeed = (text: string) =>
    fireEvent.change(screen.getByLabelText("Seed"), {
      target: { value: text },
    });
  const seedButton = () => document.querySelector(".meta .seed");

  it("makes the same pattern from a typed seed every time, and shows the seed", async () => {
    await mount();
    typeSeed("1234567890");
    fireEvent.click(button("Generate"));
    expect(seedButton()?.textContent).toBe("seed 1234567890");
    const first = (await saved()).pattern;
    const plan = planGeneration(defaultSettings, null, false, 142);
    const expected = finishPattern(
      plan as GenerationPlan,
      builtinPattern(plan as GenerationPlan, null, 1234567890),
    );
    expect(first).toEqual(expected);
    fireEvent.click(button("Generate"));
    expect((await saved()).pattern).toEqual(expected);
    expect(button("Undo")).toHaveProperty("disabled", false);
  });

  it("makes a lone arp, whose chords the stack learns from the same stream, as the golden table has it", async () => {
    await mount();
    select("part", "arp");
    select("bars", "2");
    typeSeed("1234567890");
    fireEvent.click(button("Generate"));
    expect(patternName()).toBe("A arp #559");
    const { pattern } = await saved();
    expect(pattern?.notes.slice(0, 2)).toEqual([
      { p: 81, s: 0, d: 0.2, v: 112 },
      { p: 76, s: 0.25, d: 0.2, v: 92 },
    ]);
  });

  it.each(partIds)(
    "Generate makes from a typed seed the %s the command line is checked against",
    async (part) => {
      await mount();
      select("part", part);
      typeSeed("1234567890");
      fireEvent.click(button("Generate"));
      const { root, scale, bars, bpm } = defaultSettings;
      expect((await saved()).pattern).toEqual(
        pageGenerate({ part, root, scale, bars, bpm }, 1234567890),
      );
    },
  );

  it("draws a new seed for each Generate while the field is empty", async () => {
    await mount();
    expect(
      (screen.getByLabelText("Seed") as HTMLInputElement).placeholder,
    ).toBe("random");
    fireEvent.click(button("Generate"));
    const first = (await saved()).pattern?.seed;
    fireEvent.click(button("Generate"));
    const second = (await saved()).pattern?.seed;
    expect(first).not.toBe(second);
    expect(seedButton()?.textContent).toBe(`seed ${second}`);
  });

  it.each(["-1", "1.5", "4294967296", "12ab"])(
    "answers the seed %j with an error and makes nothing",
    async (text) => {
      await mount();
      typeSeed(text);
      fireEvent.click(button("Generate"));
      expect(status().textContent).toBe(
        "Seed must be a whole number from 0 to 4294967295.",
      );
      expect(status().className).toBe("status err");
      expect(patternName()).toBe("–");
      expect(button("Undo")).toHaveProperty("disabled", true);
    },
  );

  it("gives a variation the seed derived from its source's, whatever the field says", async () => {
    await mount();
    typeSeed("77");
    fireEvent.click(button("Generate"));
    typeSeed("not a seed");
    fireEvent.click(button("Variation"));
    expect(status().className).toBe("status");
    expect((await saved()).pattern?.seed).toBe(deriveSeed(77, 2));
    fireEvent.click(button("Variation"));
    expect((await saved()).pattern?.seed).toBe(
      deriveSeed(deriveSeed(77, 2), 3),
    );
  });

  it("copies the seed when its button is pressed", async () => {
    const writeText = vi.fn(async (_text: string) => undefined);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    try {
      await mount();
      typeSeed("4294967295");
      fireEvent.click(button("Generate"));
      fireEvent.click(button("seed 4294967295"));
      await flush();
      expect(writeText).toHaveBeenCalledWith("4294967295");
      expect(status().textContent).toBe("Seed 4294967295 copied.");
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each<[string, Partial<PatternRecord>, string | null, boolean]>([
    ["a seed", { seed: 5 }, "seed 5", false],
    ["an AI mark", { ai: true }, null, true],
    ["neither (stored before seeds)", {}, null, false],
  ])("shows a stored pattern with %s as such", async (_, over, shown, ai) => {
    await mount({ stored: storedPattern(over) });
    expect(seedButton()?.textContent ?? null).toBe(shown);
    expect(
      [...meta().querySelectorAll("span")].some(
        (span) => span.textContent === "AI",
      ),
    ).toBe(ai);
  });
});

describe("swing", () => {
  const offbeat = [
    { p: 57, s: 0, d: 0.25, v: 100 },
    { p: 60, s: 0.25, d: 0.25, v: 100 },
  ];
  const swungDocument = (swing: number) => {
    const stored = JSON.parse(storedPattern({ notes: offbeat }));
    stored.settings.swing = swing;
    stored.settings.followHost = false;
    return JSON.stringify(stored);
  };

  it("plays, saves and drags the swung notes while the document keeps them straight", async () => {
    await mount({ stored: swungDocument(0.5) });
    const swung = swingNotes(offbeat, 0.5);
    fireEvent.click(button("▶ Preview"));
    expect(player.play.mock.calls[0][0]).toEqual(swung);
    fireEvent.click(button("Save .mid…"));
    expect(bridge.saveMidi.mock.calls[0][0]).toEqual(
      writeMidiFile(swung, { bpm: 142, bars: 4, name: "X v0" }),
    );
    const { pattern, settings } = await saved();
    expect(pattern?.notes).toEqual(offbeat);
    expect(settings.swing).toBe(0.5);
  });

  it("draws the swung notes in the roll", async () => {
    sizeCanvases(600, 300);
    const noteXs = () =>
      canvasCalls
        .filter((call) => call.method === "strokeRect")
        .map((call) => call.args[0] as number);
    try {
      await mount({ stored: swungDocument(0) });
      const straight = noteXs().slice(-2);
      cleanup();
      canvasCalls.length = 0;
      await mount({ stored: swungDocument(1) });
      const swung = noteXs().slice(-2);
      expect(swung[0]).toBe(straight[0]);
      expect(swung[1]).toBeGreaterThan(straight[1]);
    } finally {
      vi.restoreAllMocks();
    }
  });

  it("is a knob of the first card that restarts a running preview in place", async () => {
    await mount({ stored: swungDocument(0) });
    fireEvent.click(button("▶ Preview"));
    player.at = 3;
    const knob = screen.getByRole("slider", { name: "Swing" });
    expect(knob.closest(".card")?.querySelector("#part")).not.toBeNull();
    expect(knob.getAttribute("aria-valuetext")).toBe("0%");
    // Turned step by step, it restarts the loop once, when it rests.
    for (let step = 0; step < 4; step++) {
      fireEvent.keyDown(knob, { key: "ArrowUp" });
      await wait(swingSettleMs - 50);
    }
    expect(knob.getAttribute("aria-valuetext")).toBe("20%");
    expect(player.play).toHaveBeenCalledTimes(1);
    await wait(50);
    expect(player.play).toHaveBeenCalledTimes(2);
    expect(player.play.mock.calls[1][0]).toEqual(swingNotes(offbeat, 0.2));
    expect(player.play.mock.calls[1][5]).toBe(3);
    expect((await saved()).settings.swing).toBeCloseTo(0.2, 9);
  });
});

describe("techno drums", () => {
  it("disables key, scale and key forcing, draws lanes and leaves the kick out when asked", async () => {
    sizeCanvases(600, 300);
    try {
      await mount();
      select("part", "drums");
      await flush();
      for (const id of ["root", "scale", "snap"])
        expect((document.getElementById(id) as HTMLInputElement).disabled).toBe(
          true,
        );
      fireEvent.click(screen.getByLabelText("Drums without kick"));
      fireEvent.click(button("Generate"));
      await flush();
      const labels = canvasCalls
        .filter((call) => call.method === "fillText")
        .map((call) => call.args[0]);
      for (const lane of [
        "Kick",
        "Rim",
        "Clap",
        "Closed hat",
        "Open hat",
        "Ride",
        "Shaker",
        "Tom",
      ])
        expect(labels).toContain(lane);
      const doc = await saved();
      expect(doc.settings.drumKick).toBe(false);
      expect(doc.settings.root).toBe(defaultSettings.root);
      const pitches = new Set(doc.pattern?.notes.map((n) => n.p));
      expect(pitches.has(36)).toBe(false);
      for (const p of pitches)
        expect([37, 39, 42, 45, 46, 51, 70]).toContain(p);
    } finally {
      vi.restoreAllMocks();
    }
  });
});
