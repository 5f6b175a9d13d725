import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readLibraryItem } from "../src/library/libraryItem";
import { fakeLibrary } from "../src/test/fakeLibrary";
import { libraryPattern, patternFiles } from "../src/test/libraryItems";
import {
  artifact,
  launchChromium,
  openBuiltPage,
  pageUrl,
  speakerPeak,
  tapSpeakers,
  watch,
  type Chromium,
  type Watched,
} from "./browser";

// The library drawer in the built page, against a plug-in stand-in whose library
// functions answer from a folder held in memory on the test's side, over the same
// event channel and in the same JSON as the native side.

let chromium: Chromium;
let page: Page;
let watched: Watched;
let library: ReturnType<typeof fakeLibrary>;

/** The library functions as the web view carries them: MIDI bytes as base64 text. */
async function nativeCall(name: string, params: unknown[]): Promise<unknown> {
  const [first, second, third] = params as [string, unknown, string];
  switch (name) {
    case "libraryList":
      return library.libraryList();
    case "libraryRead": {
      const files = await library.libraryRead(first);
      const midi =
        files.midi === null ? "" : Buffer.from(files.midi).toString("base64");
      return { ...files, midi };
    }
    case "librarySave":
      return library.librarySave(
        first,
        new Uint8Array(Buffer.from(String(second), "base64")),
        third,
      );
    case "libraryUpdate":
      return library.libraryUpdate(first, second as object);
    case "libraryDelete":
      return library.libraryDelete(first);
    case "libraryReveal":
      return library.libraryReveal();
    case "libraryDrag":
      return library.libraryDrag(first);
    default:
      return null;
  }
}

/**
 * Runs in the page before its script: a plug-in web view that keeps the document in
 * memory and hands every library call to the test's `__nativeLibrary`.
 */
function pluginWithLibrary(): void {
  type Complete = (payload: { promiseId: number; result: unknown }) => void;
  const handlers: Complete[] = [];
  let stored = "";
  const local: Record<string, (...params: unknown[]) => unknown> = {
    getUiState: () => stored,
    setUiState: (text) => void (stored = String(text)),
    getHostInfo: () => ({
      bpm: 0,
      playing: false,
      version: "1.0.0",
      format: "Standalone",
      midiFolder: "",
    }),
  };
  const remote = (
    window as unknown as {
      __nativeLibrary: (name: string, params: unknown[]) => Promise<unknown>;
    }
  ).__nativeLibrary;
  const libraryNames = [
    "libraryList",
    "libraryRead",
    "librarySave",
    "libraryUpdate",
    "libraryDelete",
    "libraryReveal",
    "libraryDrag",
  ];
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
        const answer = local[payload.name];
        const result = answer
          ? Promise.resolve(answer(...payload.params) ?? null)
          : remote(payload.name, payload.params);
        void result.then((value) =>
          setTimeout(() => {
            for (const handler of handlers)
              handler({ promiseId: payload.resultId, result: value });
          }, 0),
        );
      },
    },
    initialisationData: {
      __juce__functions: [...Object.keys(local), ...libraryNames],
    },
  };
}

const kick = libraryPattern({ name: "Kick roll", part: "drums", bars: 2 });
const acid = libraryPattern({
  name: "Night acid",
  part: "acid",
  root: 2,
  bars: 8,
});

beforeAll(async () => {
  library = fakeLibrary({
    "Kick roll": patternFiles(kick, {
      tags: ["warehouse"],
      rating: 5,
      savedAt: "2026-12-02T10:00:00.000Z",
    }),
    "Night acid": patternFiles(acid, {
      tags: ["dark", "303"],
      rating: 3,
      savedAt: "2026-12-01T10:00:00.000Z",
    }),
    broken: { item: "{ not json", midi: Uint8Array.from([1]) },
  });
  chromium = await launchChromium({ width: 1000, height: 700 });
  page = await chromium.context.newPage();
  watched = watch(page);
  await page.exposeFunction("__nativeLibrary", nativeCall);
  await page.addInitScript(tapSpeakers);
  await page.addInitScript(pluginWithLibrary);
  await page.goto(pageUrl);
  await page.waitForSelector("canvas.roll");
});

afterAll(async () => {
  await chromium?.close();
});

const drawer = () => page.getByRole("dialog", { name: "Library" });
const button = (name: string) =>
  page.getByRole("button", { name, exact: true });
const rowNames = () => drawer().locator(".lib-row .lib-pick b").allInnerTexts();
const row = (name: string) =>
  drawer().locator(".lib-row", { has: page.locator("b", { hasText: name }) });
const status = () => page.getByRole("status");
const patternName = () => page.locator(".meta b").innerText();

describe("the library in Chromium", () => {
  it("saves the generated pattern with tags and a rating on Ctrl+S", async () => {
    await button("Generate").click();
    await page.keyboard.press("Control+s");
    const form = drawer().getByRole("form", { name: "Save to library" });
    await form.getByLabel("Name").fill("Night drive");
    await form.getByLabel("Tags").fill("dark, driving");
    await form
      .getByRole("group", { name: "Rating" })
      .getByRole("button", { name: "4 stars" })
      .click();
    await form.getByRole("button", { name: "Save", exact: true }).click();
    await expect
      .poll(() => status().innerText())
      .toBe('Saved "Night drive" to the library.');
    await expect
      .poll(rowNames)
      .toEqual([
        "Night drive",
        "Kick roll",
        "Night acid",
        "broken.lumeno.json",
      ]);
    const saved = readLibraryItem(library.files.get("Night drive")?.item ?? "");
    expect("item" in saved && [saved.item.tags, saved.item.rating]).toEqual([
      ["dark", "driving"],
      4,
    ]);
    await page.screenshot({ path: artifact("library-drawer.png") });
    expect(library.files.get("Night drive")?.midi?.slice(0, 4)).toEqual(
      Uint8Array.from([77, 84, 104, 100]),
    );
  });

  it("shows a refused save in the status line as an error and changes nothing", async () => {
    library.refuseNext =
      "The disk is full, so nothing was saved to the library.";
    await button("Save to library").click();
    await drawer().getByRole("button", { name: "Save", exact: true }).click();
    await expect
      .poll(() => status().innerText())
      .toBe("The disk is full, so nothing was saved to the library.");
    expect(await status().getAttribute("class")).toBe("status err");
    expect(library.files.size).toBe(4);
    await drawer().getByRole("button", { name: "Cancel" }).click();
  });

  it("searches by tag, filters and sorts", async () => {
    await drawer().getByRole("searchbox").fill("dark");
    await expect.poll(rowNames).toEqual(["Night drive", "Night acid"]);
    await drawer().getByRole("searchbox").fill("dark 303");
    await expect.poll(rowNames).toEqual(["Night acid"]);
    await drawer().getByRole("searchbox").fill("");
    await drawer().getByLabel("Part").selectOption("drums");
    await expect.poll(rowNames).toEqual(["Kick roll"]);
    await drawer().getByLabel("Part").selectOption("");
    await drawer().getByLabel("Minimum rating").selectOption("4");
    await expect
      .poll(rowNames)
      .toEqual(["Kick roll", "Night drive"].sort().reverse());
    await drawer().getByLabel("Minimum rating").selectOption("");
    await drawer().getByLabel("Sort").selectOption("name");
    await expect
      .poll(rowNames)
      .toEqual([
        "broken.lumeno.json",
        "Kick roll",
        "Night acid",
        "Night drive",
      ]);
    await drawer().getByLabel("Sort").selectOption("rating");
    await expect
      .poll(rowNames)
      .toEqual([
        "Kick roll",
        "Night drive",
        "Night acid",
        "broken.lumeno.json",
      ]);
  });

  it("shows a damaged item with its file and reason, and offers no Load", async () => {
    const broken = row("broken.lumeno.json");
    expect(await broken.innerText()).toContain("Damaged: not JSON");
    expect(await broken.getByRole("button", { name: "Load" }).count()).toBe(0);
  });

  it("auditions a row audibly, and the drawer's Stop ends it", async () => {
    await row("Night acid").locator(".lib-pick").click();
    await expect
      .poll(() => status().innerText())
      .toBe('Playing "Night acid" from the library. Load puts it on the page.');
    await expect
      .poll(() => speakerPeak(page), { timeout: 5000 })
      .toBeGreaterThan(0.01);
    await drawer().getByRole("button", { name: "■ Stop" }).click();
    expect(await drawer().getByRole("button", { name: "■ Stop" }).count()).toBe(
      0,
    );
  });

  it("loads a row into the selected layer, and Undo brings the generated pattern back", async () => {
    const generated = await patternName();
    await row("Kick roll").getByRole("button", { name: "Load" }).click();
    await expect.poll(patternName).toBe("Kick roll");
    expect(await page.locator("#part").inputValue()).toBe("drums");
    await button("Undo").click();
    await expect.poll(patternName).toBe(generated);
  });

  it("drags a row's file into the host", async () => {
    const pick = row("Night acid").locator(".lib-pick");
    const box = await pick.boundingBox();
    if (box === null) throw new Error("the row is not shown");
    await page.mouse.move(box.x + 20, box.y + 10);
    await page.mouse.down();
    await page.mouse.move(box.x + 40, box.y + 12, { steps: 3 });
    await page.mouse.up();
    await expect.poll(() => library.dragged).toEqual(["Night acid"]);
  });

  it("edits tags and the rating in place", async () => {
    await drawer().getByRole("button", { name: "Tags of Night acid" }).click();
    const field = drawer().getByRole("textbox", { name: "Tags of Night acid" });
    await field.fill("dark, 303, peak");
    await field.press("Enter");
    await expect
      .poll(() =>
        drawer()
          .getByRole("button", { name: "Tags of Night acid" })
          .innerText(),
      )
      .toBe("dark · 303 · peak");
    await row("Night acid").getByRole("button", { name: "5 stars" }).click();
    await expect
      .poll(() =>
        row("Night acid")
          .getByRole("button", { name: "5 stars" })
          .getAttribute("aria-pressed"),
      )
      .toBe("true");
    const stored = readLibraryItem(library.files.get("Night acid")?.item ?? "");
    expect("item" in stored && [stored.item.tags, stored.item.rating]).toEqual([
      ["dark", "303", "peak"],
      5,
    ]);
  });

  it("deletes a row only once asked twice", async () => {
    await drawer().getByRole("button", { name: "Delete Kick roll" }).click();
    await row("Kick roll").getByRole("button", { name: "Keep" }).click();
    expect(library.files.has("Kick roll")).toBe(true);
    await drawer().getByRole("button", { name: "Delete Kick roll" }).click();
    await row("Kick roll").getByRole("button", { name: "Yes, delete" }).click();
    await expect
      .poll(() => status().innerText())
      .toBe('Deleted "Kick roll" from the library.');
    await expect.poll(rowNames).not.toContain("Kick roll");
    expect(library.files.has("Kick roll")).toBe(false);
    expect(watched.errors).toEqual([]);
  });

  it("says in a plain browser that the library needs the plug-in", async () => {
    const plain = await openBuiltPage();
    try {
      await plain.page
        .getByRole("button", { name: "Library", exact: true })
        .click();
      const text = await plain.page
        .getByRole("dialog", { name: "Library" })
        .innerText();
      expect(text).toContain("The library works inside the plugin only.");
      await plain.page.keyboard.press("Escape");
      expect(await plain.page.getByRole("dialog").count()).toBe(0);
      expect(plain.watched.errors).toEqual([]);
    } finally {
      await plain.chromium.close();
    }
  });
});
