import { readFileSync } from "node:fs";
import { parseMidi, type MidiEvent } from "midi-file";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { UiDocument } from "../src/state/document";
import { loopNotes, stackBars } from "../src/state/stack";
import {
  artifact,
  openBuiltPage,
  openOfflineRenderer,
  pageUrl,
  speakerPeak,
  tapSpeakers,
  type Chromium,
  type Watched,
} from "./browser";
import { previewOf, renderPreview } from "./offline";

// A stack made, switched, undone, reloaded and exported in the built page, and every
// control's text measured at the editor's default size and at the narrow layout.

let chromium: Chromium;
let page: Page;
let watched: Watched;

const button = (name: string) =>
  page.getByRole("button", { name, exact: true });
const rows = () => page.locator(".layers > li");
const pressed = (name: string) => button(name).getAttribute("aria-pressed");

async function storedDocument(): Promise<UiDocument> {
  // The page saves 150 ms after the last change.
  await page.waitForTimeout(400);
  const text = await page.evaluate(() =>
    localStorage.getItem("lumeno_plugin_dev_state"),
  );
  return JSON.parse(text ?? "null") as UiDocument;
}

/**
 * The controls whose text does not fit: each select and button is measured against a
 * copy of itself that sizes to its content (a select sizes to its widest option), so a
 * label cut short, like "Drop lea", shows as a copy wider than the control.
 */
function cutControls(): Promise<string[]> {
  return page.evaluate(() => {
    const cut: string[] = [];
    const controls = document.querySelectorAll<HTMLElement>(
      ".plugin select, .plugin button:not(.layer-pick)",
    );
    for (const control of controls) {
      if (control.offsetParent === null) continue;
      const copy = control.cloneNode(true) as HTMLElement;
      copy.removeAttribute("id");
      Object.assign(copy.style, {
        position: "absolute",
        visibility: "hidden",
        width: "auto",
        maxWidth: "none",
        whiteSpace: "nowrap",
      });
      control.parentElement?.appendChild(copy);
      const needed = copy.getBoundingClientRect().width;
      const has = control.getBoundingClientRect().width;
      copy.remove();
      if (needed > has + 0.5) {
        const name = control.getAttribute("aria-label") ?? control.id;
        cut.push(`${name || control.textContent}: ${needed} > ${has} px`);
      }
    }
    // A layer row's part label must show whole; its pattern name may end in an ellipsis.
    for (const label of document.querySelectorAll(".layer-part"))
      if (label.scrollWidth > label.clientWidth)
        cut.push(label.textContent ?? "");
    return cut;
  });
}

// Model lists as the providers answer them, dated ids and a dated snapshot beside its
// alias included.
const anthropicModels = [
  "claude-opus-4-1-20250805",
  "claude-sonnet-4-5-20250929",
  "claude-sonnet-4-20250514",
  "claude-3-7-sonnet-20250219",
  "claude-3-5-haiku-20241022",
  "claude-3-opus-20240229",
];
const openAiModels = [
  "gpt-4.1-mini-2025-04-14",
  "gpt-4.1-mini",
  "gpt-4o-mini-2024-07-18",
  "gpt-4o-mini",
  "chatgpt-4o-latest",
  "o3-mini-2025-01-31",
];

/**
 * Runs in the page before its script: a plug-in web view whose native functions keep the
 * document in memory, report a stored key and list the given models, so the page shows
 * its plug-in switches and AI menus.
 */
function pluginStandIn(models: Record<string, string[]>): void {
  type Complete = (payload: { promiseId: number; result: unknown }) => void;
  const handlers: Complete[] = [];
  let stored = "";
  const answers: Record<string, (...params: unknown[]) => unknown> = {
    getUiState: () => stored,
    setUiState: (text) => void (stored = String(text)),
    getHostInfo: () => ({
      bpm: 0,
      playing: false,
      version: "1.0.0",
      format: "Standalone",
      midiFolder: "",
    }),
    hasApiKey: () => true,
    aiRequest: (provider) => ({
      status: 200,
      body: JSON.stringify({
        data: models[String(provider)].map((id, i) => ({
          id,
          created: 100 - i,
        })),
      }),
      error: "",
    }),
  };
  (window as unknown as { __JUCE__: unknown }).__JUCE__ = {
    backend: {
      addEventListener(id: string, handler: Complete) {
        if (id === "__juce__complete") handlers.push(handler);
      },
      emitEvent(
        id: string,
        payload: { name: string; params: unknown[]; resultId: number },
      ) {
        if (id !== "__juce__invoke") return;
        const result = answers[payload.name]?.(...payload.params) ?? null;
        setTimeout(() => {
          for (const handler of handlers)
            handler({ promiseId: payload.resultId, result });
        }, 0);
      },
    },
    initialisationData: { __juce__functions: Object.keys(answers) },
  };
}

beforeAll(async () => {
  ({ chromium, page, watched } = await openBuiltPage({
    viewport: { width: 820, height: 560 },
    beforeLoad: tapSpeakers,
  }));
});

afterAll(async () => {
  await chromium?.close();
});

describe("a stack in Chromium", () => {
  it("adds three layers, mutes one, solos one, undoes the solo and keeps it all across a reload", async () => {
    await button("Generate").click();
    await page.selectOption("#addpart", "bass");
    await button("+ Add part").click();
    await page.selectOption("#addpart", "stabs");
    await button("+ Add part").click();
    expect(await rows().count()).toBe(3);
    expect(await page.locator(".layers .layer-part").allInnerTexts()).toEqual([
      "Drop lead",
      "Rolling bass (16ths)",
      "Chord stabs",
    ]);

    await button("Mute layer 2").click();
    await page.keyboard.press("1");
    await page.keyboard.press("s");
    expect(await pressed("Solo layer 1")).toBe("true");
    await button("Undo").click();
    expect(await pressed("Solo layer 1")).toBe("false");
    expect(await pressed("Mute layer 2")).toBe("true");

    const before = await storedDocument();
    expect(before.stack.selected).toBe(0);
    await page.reload();
    await page.waitForSelector("canvas.roll");
    await expect.poll(() => rows().count()).toBe(3);
    expect(await pressed("Mute layer 2")).toBe("true");
    expect(await page.locator(".layer.sel .layer-part").innerText()).toBe(
      "Drop lead",
    );
    expect(await page.locator(".meta b").innerText()).toBe(
      before.stack.layers[0].pattern.name,
    );
    const after = await storedDocument();
    expect(after.stack).toEqual(before.stack);
    expect(after.pattern).toEqual(before.stack.layers[0].pattern);
  });

  it("previews the stack audibly and without an error", async () => {
    // No error is not yet a sound: the page's speakers must get it, and the same stack
    // through the preview's own loop, rendered offline, must be heard over a whole pass.
    await button("▶ Preview").click();
    await expect
      .poll(() => speakerPeak(page), { timeout: 5000 })
      .toBeGreaterThan(0.05);
    await button("■ Stop").click();
    expect(watched.errors).toEqual([]);
    const preview = previewOf(await storedDocument());
    const renderer = await openOfflineRenderer(chromium);
    const result = await renderPreview(renderer, preview);
    await renderer.close();
    expect(result.notes).toBeGreaterThan(0);
    expect(result.nans).toBe(0);
    expect(result.peak).toBeGreaterThan(0.05);
    expect(result.rms).toBeGreaterThan(0.005);
  });

  it("saves the sounding layers as a format-1 file that midi-file reads back", async () => {
    const { stack } = await storedDocument();
    const [file] = await Promise.all([
      page.waitForEvent("download"),
      button("Save .mid…").click(),
    ]);
    const number = /#(\d{3})$/.exec(stack.layers[0].pattern.name)?.[1];
    expect(file.suggestedFilename()).toBe(
      `Lumeno_A_stack_#${number}_A_142bpm.mid`,
    );
    const midi = parseMidi(readFileSync(await file.path()));
    expect(midi.header).toMatchObject({
      format: 1,
      numTracks: 3,
      ticksPerBeat: 96,
    });
    const [conductor, ...tracks] = midi.tracks;
    expect(conductor.map((e) => e.type)).toEqual([
      "trackName",
      "setTempo",
      "timeSignature",
      "endOfTrack",
    ]);
    expect(conductor[0]).toMatchObject({ text: `A stack #${number}` });
    // Layer 2 is muted: the lead and the stabs sound, in layer order.
    const sounding = [stack.layers[0], stack.layers[2]];
    const bars = stackBars(sounding);
    for (const [i, layer] of sounding.entries()) {
      const track: MidiEvent[] = tracks[i];
      expect(track[0]).toMatchObject({
        type: "trackName",
        text: layer.pattern.name,
      });
      const ons = track.filter((e) => e.type === "noteOn");
      const notes = loopNotes(layer.pattern.notes, layer.pattern.bars, bars);
      expect(ons.map((e) => ("noteNumber" in e ? e.noteNumber : -1))).toEqual(
        notes.map((n) => n.p),
      );
      expect(
        ons.every((e) => "channel" in e && e.channel === layer.channel - 1),
      ).toBe(true);
    }
    for (const track of midi.tracks)
      expect(track.reduce((sum, e) => sum + e.deltaTime, 0)).toBe(
        bars * 4 * 96,
      );
  });

  it.each([
    [820, 560],
    [860, 600],
  ])(
    "fits every control's text at %d × %d, with either engine",
    async (width, height) => {
      await page.setViewportSize({ width, height });
      await page.selectOption("select#root", "2");
      expect(
        await page.getByRole("button", { name: "Apply to all layers" }).count(),
      ).toBe(1);
      expect(await cutControls()).toEqual([]);
      await page.screenshot({ path: artifact(`stack-${width}x${height}.png`) });
      await page.evaluate(() => {
        const controls = document.querySelector(".controls") as HTMLElement;
        controls.scrollTop = controls.scrollHeight;
      });
      await page.screenshot({
        path: artifact(`stack-${width}x${height}-cards.png`),
      });
      await page.selectOption("#engine", "key");
      expect(await cutControls()).toEqual([]);
      await page.selectOption("#engine", "builtin");
      await page.selectOption("select#root", "9");
    },
  );

  it.each([
    [820, 560],
    [860, 600],
  ])(
    "fits the plug-in's switches and the AI menus at %d × %d",
    async (width, height) => {
      const plugin = await chromium.context.newPage();
      await plugin.setViewportSize({ width, height });
      await plugin.addInitScript(pluginStandIn, {
        anthropic: anthropicModels,
        openai: openAiModels,
      });
      await plugin.goto(pageUrl);
      await plugin.waitForSelector("#midiout");
      const previous = page;
      page = plugin;
      try {
        await plugin.selectOption("#engine", "key");
        for (const provider of ["anthropic", "openai"]) {
          await plugin.selectOption("#provider", provider);
          await plugin.waitForSelector("#model:not([disabled])");
          expect(await cutControls()).toEqual([]);
        }
        await plugin.screenshot({
          path: artifact(`plugin-${width}x${height}.png`),
        });
      } finally {
        page = previous;
        await plugin.close();
      }
    },
  );

  it("walks drums into a stack: Keep across drums and melody, another key, New progression and Undo", async () => {
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.waitForSelector("canvas.roll");
    const laneNotes = [36, 37, 39, 42, 45, 46, 51, 70];
    const status = () => page.getByRole("status").innerText();

    // A lead kept by its rhythm does not turn into drums on the lead's pitches.
    await button("Generate").click();
    await page.selectOption("#lock", "rhythm");
    await page.selectOption("#part", "drums");
    await button("Generate").click();
    expect(await status()).toContain(
      "Keep does not apply between drums and melody",
    );
    let stored = await storedDocument();
    const drums = stored.stack.layers[0].pattern;
    expect(drums.part).toBe("drums");
    expect(drums.notes.every((n) => laneNotes.includes(n.p))).toBe(true);

    // An acid added in E stays in E, and the Key menu with it.
    await page.selectOption("#lock", "none");
    await page.selectOption("#part", "acid");
    await page.selectOption("select#root", "4");
    await page.selectOption("#addpart", "acid");
    await button("+ Add part").click();
    expect(await page.locator("select#root").inputValue()).toBe("4");
    stored = await storedDocument();
    expect(stored.stack.layers[1].pattern).toMatchObject({
      part: "acid",
      root: 4,
    });

    // New progression remakes the acid and leaves the groove exactly as it was.
    await page.selectOption("#addpart", "stabs");
    await button("+ Add part").click();
    const before = await storedDocument();
    await button("New progression").click();
    const after = await storedDocument();
    expect(after.stack.layers[0]).toEqual(before.stack.layers[0]);
    expect(after.stack.layers[1].pattern.notes).not.toEqual(
      before.stack.layers[1].pattern.notes,
    );

    // Undo twice: the stabs are gone and the menus show the acid that is selected.
    await button("Undo").click();
    await button("Undo").click();
    expect(await rows().count()).toBe(2);
    expect(await page.locator("#part").inputValue()).toBe("acid");
    expect(await page.locator("select#root").inputValue()).toBe("4");
  });

  it("logged no error", () => {
    expect(watched.errors).toEqual([]);
    expect(watched.requests.every((url) => url === pageUrl)).toBe(true);
  });
});
