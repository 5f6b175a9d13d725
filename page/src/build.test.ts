import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

// The shape is checked on a fresh build of the current sources, made in a
// temporary folder so that a stale dist/ can never pass for the real one.
const pageDir = join(dirname(fileURLToPath(import.meta.url)), "..");
const outDir = mkdtempSync(join(tmpdir(), "lumeno-page-"));
const chromiumPath = "/usr/bin/chromium";
let html = "";

beforeAll(() => {
  const env = { ...process.env };
  // Under the test runner NODE_ENV is "test", which would bundle React's development build.
  delete env.NODE_ENV;
  execFileSync(
    process.execPath,
    [
      join(pageDir, "node_modules/vite/bin/vite.js"),
      "build",
      "--outDir",
      outDir,
      "--emptyOutDir",
      "--logLevel",
      "error",
    ],
    { cwd: pageDir, env, stdio: "pipe" },
  );
  html = readFileSync(join(outDir, "index.html"), "utf8");
}, 60_000);

afterAll(() => {
  rmSync(outDir, { recursive: true, force: true });
});

describe("the built page", () => {
  it("is one file", () => {
    expect(execFileSync("ls", [outDir]).toString().trim()).toBe("index.html");
  });

  it("has the shell in order: doctype, language, charset, viewport, title, one style", () => {
    const head = html.slice(0, html.indexOf("</head>"));
    expect(html.startsWith('<!DOCTYPE html>\n<html lang="en">')).toBe(true);
    expect(head).toMatch(
      /<head>\s*<meta charset="UTF-8" \/>\s*<meta name="viewport" content="width=device-width, initial-scale=1.0" \/>\s*<title>Lumeno MIDI<\/title>\s*<style>[\s\S]*<\/style>\s*$/,
    );
    expect(html.match(/<style\b/g)).toHaveLength(1);
    expect(html).toContain("--acc: #c6ff3d;");
  });

  it("ends with #root followed by one classic script that wraps everything in a strict IIFE", () => {
    // Inside the script every "</script" is escaped, so a closing tag ends the one element.
    expect(html.match(/<\/script>/g)).toHaveLength(1);
    const body = html.slice(html.indexOf("<body>"));
    expect(body).toMatch(
      /^<body>\s*<div id="root"><\/div>\s*<script>\(function\(\)\{"use strict";[\s\S]*\}\)\(\);\s*<\/script>\s*<\/body>\s*<\/html>\s*$/,
    );
  });

  it("refers to no other file", () => {
    expect(html).not.toMatch(/<(script|link|img|iframe)\b[^>]*\b(src|href)=/i);
    expect(html).not.toMatch(/@import|url\(/);
  });

  // 256 KB until the Live input card and its indicator came; 264 KB until the library
  // drawer came with its item format, search, strict MIDI reader and styles (about 25 KB).
  it("stays within 288 KB", () => {
    expect(Buffer.byteLength(html)).toBeLessThanOrEqual(288_000);
  });
});

// A busy machine can take seconds to start Chromium and lay out a page.
describe.skipIf(!existsSync(chromiumPath))(
  "the built page in Chromium",
  { timeout: 30_000 },
  () => {
    let browser: Browser;
    const errors: string[] = [];

    beforeAll(async () => {
      browser = await chromium.launch({
        executablePath: chromiumPath,
        // Playwright gives each launch a fresh profile; the flags keep Chromium off the
        // network and quiet on a machine without a GPU.
        args: [
          "--headless",
          "--no-sandbox",
          "--disable-gpu",
          "--no-first-run",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
        ],
      });
    }, 30_000);

    afterAll(async () => {
      await browser?.close();
    });

    async function open(
      width: number,
      init?: () => void,
    ): Promise<{ page: Page; requests: string[] }> {
      const page = await browser.newPage({ viewport: { width, height: 600 } });
      const requests: string[] = [];
      page.on("request", (request) => requests.push(request.url()));
      page.on("pageerror", (error) => errors.push(error.message));
      page.on("console", (message) => {
        if (message.type() === "error") errors.push(message.text());
      });
      if (init) await page.addInitScript(init);
      await page.goto(`file://${join(outDir, "index.html")}`);
      await page.waitForSelector("h1");
      return { page, requests };
    }

    it("renders the header, loads nothing else and defines no globals", async () => {
      // The baseline is an empty page of the same origin kind: file pages get the
      // secure-context globals that about:blank lacks.
      const blankDir = mkdtempSync(join(tmpdir(), "lumeno-blank-"));
      writeFileSync(
        join(blankDir, "blank.html"),
        "<!DOCTYPE html><title>blank</title>",
      );
      const blank = await browser.newPage();
      await blank.goto(`file://${join(blankDir, "blank.html")}`);
      const baseline = await blank.evaluate(() =>
        Object.getOwnPropertyNames(window),
      );
      await blank.close();
      rmSync(blankDir, { recursive: true, force: true });

      const { page, requests } = await open(1000);
      expect(await page.textContent("h1")).toBe("LUMENO · MIDI");
      expect(await page.textContent("h1 b")).toBe("O");
      await expect
        .poll(() => page.textContent("header span"))
        .toBe("Browser · vdev");
      const globals = await page.evaluate(() =>
        Object.getOwnPropertyNames(window),
      );
      expect(globals.filter((name) => !baseline.includes(name))).toEqual([]);
      expect(requests).toHaveLength(1);
      expect(errors).toEqual([]);
      await page.close();
    });

    it.each([
      [861, "250px"],
      [860, "230px"],
    ])(
      "gives the left column %dpx → %s and never scrolls the body",
      async (width, column) => {
        const { page } = await open(width);
        const columns = await page.evaluate(
          () =>
            getComputedStyle(document.querySelector("main")!)
              .gridTemplateColumns,
        );
        expect(columns.split(" ")[0]).toBe(column);
        expect(
          await page.evaluate(() => getComputedStyle(document.body).overflow),
        ).toBe("hidden");
        expect(
          await page.evaluate(
            () => getComputedStyle(document.body).backgroundColor,
          ),
        ).toBe("rgb(14, 15, 18)");
        await page.close();
      },
    );

    it("asks the plug-in for host information over the framework's event channel", async () => {
      const { page } = await open(1000, () => {
        const listeners: Record<string, ((payload: unknown) => void)[]> = {};
        (window as unknown as { __JUCE__: unknown }).__JUCE__ = {
          backend: {
            addEventListener: (id: string, fn: (payload: unknown) => void) =>
              (listeners[id] ??= []).push(fn),
            emitEvent: (
              id: string,
              payload: { name: string; resultId: number },
            ) => {
              if (id !== "__juce__invoke" || payload.name !== "getHostInfo")
                return;
              const result = {
                bpm: 127.456,
                playing: true,
                version: "1.0.0",
                format: "VST3",
                midiFolder: "",
              };
              setTimeout(() =>
                listeners.__juce__complete.forEach((fn) =>
                  fn({ promiseId: payload.resultId, result }),
                ),
              );
            },
          },
          initialisationData: { __juce__functions: ["getHostInfo"] },
        };
      });
      await expect
        .poll(() => page.textContent("header span"))
        .toBe("VST3 · v1.0.0 · host 127.46 BPM ▶");
      expect(errors).toEqual([]);
      await page.close();
    });
  },
);
