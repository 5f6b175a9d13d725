import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { build } from "vite";
import { builtPage, pageDir } from "./build";

/** Debian's Chromium; the tests never download a browser of their own. */
export const chromiumPath = "/usr/bin/chromium";

/** Where screenshots are kept for people to look at; git ignores it. */
export const artifactsDir = join(pageDir, "test-artifacts");

/** The built page's address. */
export const pageUrl = pathToFileURL(builtPage).href;

// Quiet, offline and reproducible: nothing but the page talks, and audio may start
// without a click so the preview's context really runs.
const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-quic",
  "--autoplay-policy=no-user-gesture-required",
];

/** A Chromium with a fresh profile, and a close() that also removes the profile. */
export interface Chromium {
  context: BrowserContext;
  close(): Promise<void>;
}

/** Starts Chromium with a fresh temporary profile. */
export async function launchChromium(
  viewport = { width: 1000, height: 700 },
): Promise<Chromium> {
  const profile = mkdtempSync(join(tmpdir(), "lumeno-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
    viewport,
    acceptDownloads: true,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** The built page open in a fresh Chromium, watched from before it loaded. */
export interface OpenPage {
  chromium: Chromium;
  page: Page;
  watched: Watched;
}

/**
 * Starts Chromium, opens the built page in it and waits until the roll is there.
 * `beforeLoad` runs in the page before the page's own script, for instrumentation.
 */
export async function openBuiltPage(
  options: {
    viewport?: { width: number; height: number };
    beforeLoad?: () => void;
  } = {},
): Promise<OpenPage> {
  const chromium = await launchChromium(options.viewport);
  const page = await chromium.context.newPage();
  const watched = watch(page);
  if (options.beforeLoad !== undefined)
    await page.addInitScript(options.beforeLoad);
  await page.goto(pageUrl);
  await page.waitForSelector("canvas.roll");
  return { chromium, page, watched };
}

/**
 * A new page of `chromium` with recordLastDraw in place, where a 16-bar arp was just
 * generated (from `seed` when given), and the arp's note count: the benchmarks' page.
 */
export async function openGeneratedArp(
  chromium: Chromium,
  seed?: number,
): Promise<{ page: Page; notes: string | undefined }> {
  const page = await chromium.context.newPage();
  await page.addInitScript(recordLastDraw);
  await page.goto(pageUrl);
  await page.waitForSelector("canvas.roll");
  await page.selectOption("#part", "arp");
  await page.selectOption("#bars", "16");
  if (seed !== undefined) await page.locator("#seed").fill(String(seed));
  await page.getByRole("button", { name: "Generate", exact: true }).click();
  const notes = /(\d+) notes/.exec(await page.locator(".meta").innerText());
  return { page, notes: notes?.[1] };
}

/**
 * Test instrumentation for `beforeLoad`: every node the page connects straight to its
 * speakers also feeds an analyser of that context, and `window.__speakerPeak()` gives
 * the loudest sample those analysers hold now. Runs in the page, so it stands alone.
 */
export function tapSpeakers(): void {
  const analysers: AnalyserNode[] = [];
  const taps = new WeakMap<BaseAudioContext, AnalyserNode>();
  const connect = AudioNode.prototype.connect as (
    this: AudioNode,
    ...args: unknown[]
  ) => unknown;
  AudioNode.prototype.connect = function (this: AudioNode, ...args: unknown[]) {
    if (args[0] === this.context.destination) {
      let tap = taps.get(this.context);
      if (tap === undefined) {
        tap = this.context.createAnalyser();
        taps.set(this.context, tap);
        analysers.push(tap);
      }
      connect.call(this, tap);
    }
    return connect.apply(this, args);
  } as typeof AudioNode.prototype.connect;
  (window as unknown as { __speakerPeak: () => number }).__speakerPeak = () => {
    let peak = 0;
    for (const analyser of analysers) {
      const samples = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(samples);
      for (const x of samples) peak = Math.max(peak, Math.abs(x));
    }
    return peak;
  };
}

/**
 * Benchmark instrumentation, run in the page before its script: `window.__lastDraw`
 * holds the time of the last rectangle outlined on any canvas, which is the last thing
 * the roll draws (its note or selection outlines).
 */
export function recordLastDraw(): void {
  const proto = CanvasRenderingContext2D.prototype;
  const strokeRect = proto.strokeRect;
  proto.strokeRect = function (x, y, w, h) {
    strokeRect.call(this, x, y, w, h);
    (window as unknown as { __lastDraw: number }).__lastDraw =
      performance.now();
  };
}

/** The loudest sample now reaching the speakers of a page opened with `tapSpeakers`. */
export function speakerPeak(page: Page): Promise<number> {
  return page.evaluate(() =>
    (window as unknown as { __speakerPeak: () => number }).__speakerPeak(),
  );
}

/** What a page did that a test should see: errors and every request it made. */
export interface Watched {
  errors: string[];
  requests: string[];
}

/** Records the page's script errors, console errors and requests. */
export function watch(page: Page): Watched {
  const watched: Watched = { errors: [], requests: [] };
  page.on("pageerror", (error) => watched.errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") watched.errors.push(message.text());
  });
  page.on("request", (request) => watched.requests.push(request.url()));
  return watched;
}

/** Makes sure the artefacts folder exists and returns a path inside it. */
export function artifact(name: string): string {
  mkdirSync(artifactsDir, { recursive: true });
  return join(artifactsDir, name);
}

/**
 * The offline renderer bundled for the browser: the page's own patches, output chain
 * and pass scheduling, exposed as window.lumenoOffline. Built in memory, never shipped.
 */
export async function offlineRendererScript(): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: "silent",
    root: pageDir,
    esbuild: { jsx: "automatic" },
    build: {
      write: false,
      minify: false,
      target: "es2020",
      lib: {
        entry: join(pageDir, "e2e", "offlineRenderer.ts"),
        formats: ["iife"],
        name: "lumenoOfflineBundle",
      },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  for (const output of outputs) {
    if ("output" in output) {
      const chunk = output.output.find((o) => o.type === "chunk");
      if (chunk !== undefined && chunk.type === "chunk") return chunk.code;
    }
  }
  throw new Error("the offline renderer did not build");
}

/** A new blank page of `chromium` holding the offline renderer (window.lumenoOffline). */
export async function openOfflineRenderer(chromium: Chromium): Promise<Page> {
  const page = await chromium.context.newPage();
  await page.goto("about:blank");
  await page.addScriptTag({ content: await offlineRendererScript() });
  return page;
}
