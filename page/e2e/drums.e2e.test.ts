import { readFileSync } from "node:fs";
import { parseMidi } from "midi-file";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { drumLanes } from "../src/music/drums";
import {
  launchChromium,
  openOfflineRenderer,
  pageUrl,
  type Chromium,
} from "./browser";
import type { VoiceResult } from "./offlineRenderer";

// The drum part in Chromium: each kit voice rendered offline on its own, then the
// built page generating, labelling and saving a drum pattern.

let chromium: Chromium;

beforeAll(async () => {
  chromium = await launchChromium();
});

afterAll(async () => {
  await chromium?.close();
});

function renderVoice(page: Page, note: number): Promise<VoiceResult> {
  return page.evaluate(
    (n) =>
      (
        window as unknown as {
          lumenoOffline: { renderDrumVoice(n: number): Promise<VoiceResult> };
        }
      ).lumenoOffline.renderDrumVoice(n),
    note,
  );
}

describe("the preview's drum kit rendered offline", () => {
  let page: Page;
  beforeAll(async () => {
    page = await openOfflineRenderer(chromium);
  });

  it.each(drumLanes.map((lane) => [lane.label, lane.note] as const))(
    "%s (%i) sounds and peaks within ±1",
    async (_label, note) => {
      const result = await renderVoice(page, note);
      expect(result.peak).toBeLessThanOrEqual(1);
      expect(result.peak).toBeGreaterThan(0.02);
      expect(result.rms).toBeGreaterThan(0.0005);
    },
  );

  it.each([
    ["closed hat", 42],
    ["open hat", 46],
  ])("puts most of the %s's energy above 5 kHz", async (_label, note) => {
    expect((await renderVoice(page, note)).above5k).toBeGreaterThan(0.5);
  });

  it("puts most of the kick's energy below 200 Hz", async () => {
    expect((await renderVoice(page, 36)).below200).toBeGreaterThan(0.5);
  });
});

describe("Techno drums on the built page", () => {
  it("generates lanes, labels them and saves drum-map notes", async () => {
    const page = await chromium.context.newPage();
    // Test instrumentation only: remember every text the roll writes.
    await page.addInitScript(() => {
      const texts: string[] = [];
      (window as unknown as { __texts: string[] }).__texts = texts;
      const original = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
        texts.push(String(text));
        return original.call(this, text, ...rest);
      };
    });
    await page.goto(pageUrl);
    await page.waitForSelector("canvas.roll");
    await page.selectOption("#part", "drums");
    expect(await page.locator("select#root").isDisabled()).toBe(true);
    expect(await page.locator("#scale").isDisabled()).toBe(true);
    await page.getByRole("button", { name: "Generate", exact: true }).click();
    await expect
      .poll(() => page.locator(".meta b").innerText())
      .toMatch(/^A drums #\d{3}$/);
    const texts = await page.evaluate(
      () => (window as unknown as { __texts: string[] }).__texts,
    );
    for (const lane of drumLanes) expect(texts).toContain(lane.label);

    const [file] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Save .mid…", exact: true }).click(),
    ]);
    const midi = parseMidi(readFileSync(await file.path()));
    expect(midi.header).toMatchObject({ format: 0, numTracks: 1 });
    const ons = midi.tracks[0].flatMap((e) =>
      e.type === "noteOn" ? [e.noteNumber] : [],
    );
    expect(ons.length).toBeGreaterThan(20);
    const lanes = drumLanes.map((lane) => lane.note);
    for (const p of ons) expect(lanes).toContain(p);
    expect(ons).toContain(36);
    await page.close();
  });
});
