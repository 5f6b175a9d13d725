import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { UiDocument } from "../src/state/document";
import { openBuiltPage, type Chromium, type Watched } from "./browser";

// Live input in the built page inside a stand-in plug-in: the card's choices reach the
// document the native side stores, and the header shows the live state it reports.

let chromium: Chromium;
let page: Page;
let watched: Watched;

/**
 * Runs in the page before its script: a plug-in web view whose native functions keep the
 * document in memory (window.__storedDocument() reads it) and report live input in the
 * stored mode and latch, with one key held two semitones above middle C.
 */
function pluginStandIn(): void {
  type Complete = (payload: { promiseId: number; result: unknown }) => void;
  const handlers: Complete[] = [];
  let stored = "";
  const storedLive = () => {
    try {
      return (JSON.parse(stored) as UiDocument).settings.live;
    } catch {
      return undefined;
    }
  };
  const answers: Record<string, (...params: unknown[]) => unknown> = {
    getUiState: () => stored,
    setUiState: (text) => void (stored = String(text)),
    getHostInfo: () => ({
      bpm: 0,
      playing: false,
      version: "1.0.0",
      format: "VST3",
      midiFolder: "",
    }),
    getLiveState: () => ({
      mode: storedLive()?.mode ?? "off",
      transposition: 2,
      held: 1,
      latched: storedLive()?.latch ?? false,
      sounding: false,
    }),
  };
  const page = window as unknown as {
    __JUCE__: unknown;
    __storedDocument: () => string;
  };
  page.__storedDocument = () => stored;
  page.__JUCE__ = {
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

async function storedDocument(): Promise<UiDocument> {
  // The page saves 150 ms after the last change.
  await page.waitForTimeout(400);
  const text = await page.evaluate(() =>
    (
      window as unknown as { __storedDocument: () => string }
    ).__storedDocument(),
  );
  return JSON.parse(text) as UiDocument;
}

const indicator = () => page.getByTestId("live-indicator");

beforeAll(async () => {
  ({ chromium, page, watched } = await openBuiltPage({
    viewport: { width: 1000, height: 700 },
    beforeLoad: pluginStandIn,
  }));
});

afterAll(async () => {
  await chromium?.close();
});

describe("live input in Chromium", () => {
  it("stores Transpose with Latch through the native side and shows the live state it reports", async () => {
    await page.waitForSelector("#livemode");
    expect(await indicator().count()).toBe(0);
    expect(await page.locator("#livequantise").isDisabled()).toBe(true);

    await page.getByLabel("Mode", { exact: true }).selectOption("transpose");
    await page.getByLabel("Latch", { exact: true }).check();

    expect((await storedDocument()).settings.live).toEqual({
      mode: "transpose",
      through: false,
      channel: 0,
      quantise: "beat",
      latch: true,
    });
    await expect
      .poll(() => indicator().textContent(), { timeout: 5000 })
      .toBe("Live: Transpose +2 · latched · 1 held");
    expect(await page.locator("header span").first().textContent()).toBe(
      "VST3 · v1.0.0",
    );
    expect(await page.locator("#livequantise").isDisabled()).toBe(true);
    expect(watched.errors).toEqual([]);
  });
});
