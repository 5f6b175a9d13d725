import { readFileSync } from "node:fs";
import { parseMidi, type MidiEvent } from "midi-file";
import type { Download, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { partIds } from "../src/music/parts";
import {
  artifact,
  openBuiltPage,
  pageUrl,
  type Chromium,
  type Watched,
} from "./browser";

// The built page in a plain Chromium: everything runs through the browser
// fallbacks (local storage, downloads, a host without tempo).

let chromium: Chromium;
let page: Page;
let watched: Watched;

const ready = "Drag the piano roll into your DAW.";
const text = (selector: string) => page.locator(selector).innerText();
const metaName = () => text(".meta b");
const statusText = () => text(".status");
const button = (name: string) =>
  page.getByRole("button", { name, exact: true });

/** The playhead's x in backing-store pixels, or null when none is drawn. */
function playheadX(): Promise<number | null> {
  return page.evaluate(() => {
    const canvas = document.querySelector("canvas.roll") as HTMLCanvasElement;
    const ctx = canvas.getContext("2d") as CanvasRenderingContext2D;
    const y = Math.floor(canvas.height / 2);
    const { data } = ctx.getImageData(0, y, canvas.width, 1);
    for (let x = 0; x < canvas.width; x++) {
      const i = x * 4;
      if (data[i] < 100 && data[i + 1] > 180 && data[i + 2] > 220) return x;
    }
    return null;
  });
}

/** How many roll pixels carry the note colour; 0 for an empty roll. */
function notePixels(): Promise<number> {
  return page.evaluate(() => {
    const canvas = document.querySelector("canvas.roll") as HTMLCanvasElement;
    const ctx = canvas.getContext("2d") as CanvasRenderingContext2D;
    const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
    let count = 0;
    for (let i = 0; i < data.length; i += 4)
      if (data[i] > 90 && data[i + 1] > 120 && data[i + 2] < 60) count++;
    return count;
  });
}

async function noteCount(): Promise<number> {
  const meta = await text(".meta");
  return Number(/(\d+) notes/.exec(meta)?.[1]);
}

async function download(action: () => Promise<void>): Promise<Download> {
  const [file] = await Promise.all([page.waitForEvent("download"), action()]);
  return file;
}

beforeAll(async () => {
  ({ chromium, page, watched } = await openBuiltPage({
    // Test instrumentation only: remember every audio context the page makes, so the
    // test can ask whether the preview's context really runs.
    beforeLoad: () => {
      const Original = window.AudioContext;
      const made: AudioContext[] = [];
      (window as unknown as { __contexts: AudioContext[] }).__contexts = made;
      window.AudioContext = class extends Original {
        constructor(options?: AudioContextOptions) {
          super(options);
          made.push(this);
        }
      };
    },
  }));
});

afterAll(async () => {
  await chromium?.close();
});

describe("the built page in Chromium", () => {
  it("starts empty with the browser host and without the plug-in's switches", async () => {
    await expect.poll(() => text("header span")).toBe("Browser · vdev");
    expect(await statusText()).toBe(
      "Press Generate, then drag the piano roll into your DAW.",
    );
    expect(await page.locator("#follow").count()).toBe(0);
    expect(await page.locator("#midiout").count()).toBe(0);
    expect(await button("▶ Preview").isDisabled()).toBe(true);
    expect(await button("Save .mid…").isDisabled()).toBe(true);
    expect(await notePixels()).toBe(0);
  });

  it("generates every part in the chosen key and draws it", async () => {
    for (const part of partIds) {
      await page.selectOption("#part", part);
      await button("Generate").click();
      expect(await statusText()).toBe(`Pattern ready. ${ready}`);
      expect(await metaName()).toMatch(new RegExp(`^A ${part} #\\d{3}$`));
      expect(await noteCount()).toBeGreaterThan(0);
      expect(await notePixels()).toBeGreaterThan(0);
    }
    await page.selectOption("#part", "lead");
  });

  it("makes a variation, and undoes and redoes with buttons and keys", async () => {
    await button("Generate").click();
    const name = await metaName();
    await button("Variation").click();
    expect(await metaName()).toBe(`${name} v2`);
    expect(await statusText()).toBe(`Variation ready. ${ready}`);
    await button("Undo").click();
    expect(await metaName()).toBe(name);
    expect(await statusText()).toBe("Undone. Redo brings it back.");
    await page.keyboard.press("Control+Shift+Z");
    expect(await metaName()).toBe(`${name} v2`);
    expect(await statusText()).toBe("Redone.");
    await page.keyboard.press("Control+z");
    expect(await metaName()).toBe(name);
    await button("Redo").click();
    expect(await metaName()).toBe(`${name} v2`);
    // Typing Ctrl+Z in the BPM field leaves the history alone.
    await page.locator("#bpm").focus();
    await page.keyboard.press("Control+z");
    expect(await metaName()).toBe(`${name} v2`);
    await page.locator("#bpm").blur();
  });

  it("previews with a running audio context and a moving playhead, and stops", async () => {
    await button("▶ Preview").click();
    expect(await button("■ Stop").isEnabled()).toBe(true);
    await expect
      .poll(() =>
        page.evaluate(() => {
          const made = (window as unknown as { __contexts: AudioContext[] })
            .__contexts;
          return made.length === 1 ? made[0].state : `${made.length} contexts`;
        }),
      )
      .toBe("running");
    const clock = () =>
      page.evaluate(
        () =>
          (window as unknown as { __contexts: AudioContext[] }).__contexts[0]
            .currentTime,
      );
    const before = await clock();
    // The playhead appears on the first animation frame after the context
    // runs, so a loaded machine may not have painted it yet.
    await expect.poll(playheadX).not.toBeNull();
    const head = await playheadX();
    await page.waitForTimeout(300);
    expect(await clock()).toBeGreaterThan(before);
    await expect.poll(playheadX).not.toBe(head);
    await button("■ Stop").click();
    expect(await button("▶ Preview").isEnabled()).toBe(true);
    await expect.poll(playheadX).toBeNull();
  });

  it("saves a Standard MIDI File that an independent parser reads back", async () => {
    const name = await metaName();
    const notes = await noteCount();
    const file = await download(() => button("Save .mid…").click());
    const expectedName = `Lumeno_${name.replace(/[^A-Za-z0-9_#-]+/g, "_")}_A_142bpm.mid`;
    expect(file.suggestedFilename()).toBe(expectedName);
    const midi = parseMidi(readFileSync(await file.path()));
    expect(midi.header).toMatchObject({
      format: 0,
      numTracks: 1,
      ticksPerBeat: 96,
    });
    const track: MidiEvent[] = midi.tracks[0];
    expect(track[0]).toMatchObject({ type: "trackName", text: name });
    expect(track[1]).toMatchObject({
      type: "setTempo",
      microsecondsPerBeat: Math.round(60_000_000 / 142),
    });
    expect(track.filter((e) => e.type === "noteOn")).toHaveLength(notes);
    expect(track.filter((e) => e.type === "noteOff")).toHaveLength(notes);
    const ticks = track.reduce((sum, e) => sum + e.deltaTime, 0);
    expect(ticks).toBe(4 * 4 * 96);
    expect(track[track.length - 1].type).toBe("endOfTrack");
  });

  it("starts a drag (a download in the browser) only after 6 px of travel", async () => {
    const box = await page.locator(".drag-src").boundingBox();
    if (box === null) throw new Error("no drag area");
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    let downloads = 0;
    const count = () => downloads++;
    page.on("download", count);
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 5, y);
    await page.waitForTimeout(300);
    expect(downloads).toBe(0);
    const file = page.waitForEvent("download");
    await page.mouse.move(x + 6, y);
    await page.mouse.move(x + 40, y + 20);
    expect((await file).suggestedFilename()).toMatch(/_A_142bpm\.mid$/);
    await page.mouse.up();
    await page.waitForTimeout(300);
    expect(downloads).toBe(1);
    page.off("download", count);
  });

  it("restores settings and pattern from local storage after a reload", async () => {
    await page.selectOption("#scale", "phryg");
    await page.locator("#bpm").fill("128");
    await page.locator("#bpm").blur();
    const name = await metaName();
    const notes = await noteCount();
    await page.waitForTimeout(400);
    await page.reload();
    await page.waitForSelector("canvas.roll");
    await expect.poll(metaName).toBe(name);
    expect(await noteCount()).toBe(notes);
    expect(await page.inputValue("#scale")).toBe("phryg");
    expect(await page.inputValue("#bpm")).toBe("128");
    // The history lives only in memory.
    expect(await button("Undo").isDisabled()).toBe(true);
    const stored = await page.evaluate(() =>
      localStorage.getItem("lumeno_plugin_dev_state"),
    );
    expect(JSON.parse(stored ?? "null")).toMatchObject({
      v: 1,
      settings: { scale: "phryg", bpm: 128 },
      pattern: { name },
      midiOut: true,
    });
  });

  it("makes the golden table's pattern from a typed seed and saves it swung", async () => {
    await page.selectOption("#scale", "minor");
    await page.selectOption("#bars", "2");
    await page.locator("#seed").fill("0");
    await button("Generate").click();
    expect(await metaName()).toBe("A lead #188");
    expect(await text(".meta .seed")).toBe("seed 0");
    await page.locator(".meta .seed").click();
    // The clipboard answers asynchronously; the status follows its answer.
    await expect.poll(statusText).toBe("Seed 0 copied.");

    const swing = page.getByRole("slider", { name: "Swing" });
    await swing.focus();
    for (let i = 0; i < 10; i++) await page.keyboard.press("ArrowUp");
    expect(await swing.getAttribute("aria-valuetext")).toBe("50%");
    const file = await download(() => button("Save .mid…").click());
    const track = parseMidi(readFileSync(await file.path())).tracks[0];
    let tick = 0;
    const onTicks: number[] = [];
    for (const event of track) {
      tick += event.deltaTime;
      if (event.type === "noteOn") onTicks.push(tick);
    }
    // The lead's second note starts on the off-sixteenth at 0.75 beats: 72 ticks
    // straight, 0.75 + 0.5 / 12 beats (76 ticks) at 50 % swing.
    expect(onTicks.slice(0, 3)).toEqual([0, 76, 144]);
    for (let i = 0; i < 10; i++) await page.keyboard.press("ArrowDown");
    await page.locator("#seed").fill("");
  });

  it.each([
    [820, 560],
    [1800, 1400],
  ])(
    "fills a %d × %d window with a sharp roll of at least 160 px",
    async (width, height) => {
      await page.setViewportSize({ width, height });
      await page.waitForTimeout(200);
      const layout = await page.evaluate(() => {
        const canvas = document.querySelector(
          "canvas.roll",
        ) as HTMLCanvasElement;
        return {
          backing: [canvas.width, canvas.height],
          shown: [canvas.clientWidth, canvas.clientHeight],
          scrolled: document.scrollingElement?.scrollTop ?? 0,
          bodyHeight: document.body.scrollHeight,
        };
      });
      expect(layout.backing).toEqual(layout.shown);
      expect(layout.shown[1]).toBeGreaterThanOrEqual(160);
      expect(layout.bodyHeight).toBeLessThanOrEqual(height);
      await page.screenshot({ path: artifact(`main-${width}x${height}.png`) });
    },
  );

  it("made no request besides the page and logged no error", () => {
    expect(watched.errors).toEqual([]);
    expect(watched.requests.every((url) => url === pageUrl)).toBe(true);
  });
});
