import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { UiDocument } from "../src/state/document";
import { openBuiltPage, pageUrl, type Chromium, type Watched } from "./browser";

// The roll's Edit mode in Chromium with real pointer and keyboard input: the mode key,
// a click that adds a note, a drag that moves it, Delete, undo, and the file drag that
// Edit mode leaves to the hint's grip.

let chromium: Chromium;
let page: Page;
let watched: Watched;

const stored = JSON.stringify({
  v: 1,
  settings: { part: "lead", root: 9, scale: "minor", bars: 4 },
  pattern: {
    name: "A lead #321",
    bars: 4,
    root: 9,
    scale: "minor",
    part: "lead",
    seed: 321,
    notes: [{ p: 57, s: 0, d: 1, v: 100 }],
  },
  midiOut: true,
});

async function storedNotes() {
  await page.waitForTimeout(400);
  const text = await page.evaluate(() =>
    localStorage.getItem("lumeno_plugin_dev_state"),
  );
  return (JSON.parse(text ?? "null") as UiDocument).pattern?.notes;
}

/**
 * The page point of a beat and pitch in the edited roll: 16 beats after the 40 px gutter,
 * and rows reaching an octave past the notes (`lowest` and `highest` of them).
 */
async function point(beat: number, pitch: number, lowest = 57, highest = 57) {
  const box = await page.locator("canvas.roll").boundingBox();
  if (box === null) throw new Error("no roll");
  const high = highest + 12;
  const rowHeight = box.height / (high - (lowest - 12) + 1);
  return {
    x: box.x + 40 + (beat * (box.width - 40)) / 16,
    y: box.y + (high - pitch + 0.5) * rowHeight,
  };
}

/** A new page of the same browser showing `document` stored, in Edit mode. */
async function openEdited(
  document: Record<string, unknown> & { settings: Record<string, unknown> },
): Promise<Page> {
  const edited = await chromium.context.newPage();
  await edited.setViewportSize({ width: 1000, height: 700 });
  const text = JSON.stringify({
    ...document,
    settings: { ...document.settings, rollMode: "edit" },
  });
  // Stored once per page, before its script runs, as the plug-in's document would be.
  await edited.addInitScript((text) => {
    if (sessionStorage.getItem("stored") !== null) return;
    localStorage.setItem("lumeno_plugin_dev_state", text);
    sessionStorage.setItem("stored", "yes");
  }, text);
  await edited.goto(pageUrl);
  await edited.waitForSelector("canvas.roll.editing");
  return edited;
}

beforeAll(async () => {
  ({ chromium, page, watched } = await openBuiltPage({
    viewport: { width: 1000, height: 700 },
  }));
  // Counts every assignment to a roll canvas's size, which reallocates its backing store.
  await page.addInitScript(() => {
    const counted = window as unknown as { __rollResizes: number };
    counted.__rollResizes = 0;
    for (const side of ["width", "height"] as const) {
      const own = Object.getOwnPropertyDescriptor(
        HTMLCanvasElement.prototype,
        side,
      ) as PropertyDescriptor;
      Object.defineProperty(HTMLCanvasElement.prototype, side, {
        ...own,
        set(this: HTMLCanvasElement, value: number) {
          if (this.classList.contains("roll")) counted.__rollResizes += 1;
          own.set?.call(this, value);
        },
      });
    }
  });
  // Stored before the page's script runs, as the plug-in's document would be.
  await page.addInitScript((text) => {
    if (sessionStorage.getItem("stored") === null) {
      localStorage.setItem("lumeno_plugin_dev_state", text);
      sessionStorage.setItem("stored", "yes");
    }
  }, stored);
  await page.reload();
  await page.waitForSelector("canvas.roll");
  await page.locator(".meta b", { hasText: "A lead #321" }).waitFor();
});

afterAll(async () => {
  await chromium?.close();
});

describe("editing notes in Chromium", () => {
  it("adds a note with a click, moves it by dragging, erases it with Delete and undoes", async () => {
    await page.keyboard.press("e");
    const pencil = page.getByRole("button", { name: "Edit notes" });
    expect(await pencil.getAttribute("aria-pressed")).toBe("true");
    const resizes = () =>
      page.evaluate(
        () => (window as unknown as { __rollResizes: number }).__rollResizes,
      );
    await page.waitForTimeout(200);
    const sized = await resizes();
    expect(sized).toBeGreaterThan(0);

    const add = await point(2.1, 60);
    await page.mouse.click(add.x, add.y);
    expect(await storedNotes()).toEqual([
      { p: 57, s: 0, d: 1, v: 100 },
      { p: 60, s: 2, d: 0.25, v: 100 },
    ]);
    expect(await page.locator(".meta .seed").innerText()).toBe(
      "seed 321 · edited",
    );

    // The rows now reach an octave past 57 and 60.
    const from = await point(0.5, 57, 57, 60);
    const to = await point(1.5, 57, 57, 60);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 5 });
    await page.mouse.up();
    expect(await storedNotes()).toEqual([
      { p: 57, s: 1, d: 1, v: 100 },
      { p: 60, s: 2, d: 0.25, v: 100 },
    ]);

    await page.keyboard.press("Delete");
    expect(await storedNotes()).toEqual([{ p: 60, s: 2, d: 0.25, v: 100 }]);
    await page.keyboard.press("Control+z");
    expect(await storedNotes()).toEqual([
      { p: 57, s: 1, d: 1, v: 100 },
      { p: 60, s: 2, d: 0.25, v: 100 },
    ]);
    // Adding, moving, erasing and undoing never reallocated the roll's backing store.
    expect(await resizes()).toBe(sized);
  });

  it("selects with a rectangle, copies and pastes at the start of the next bar, and shapes a velocity on the lane", async () => {
    // Notes now: 57 at beat 1 and 60 at beat 2; the rows reach 45 to 72.
    const corner = await point(0.2, 62, 57, 60);
    const across = await point(3.8, 55, 57, 60);
    await page.mouse.move(corner.x, corner.y);
    await page.mouse.down();
    await page.mouse.move(across.x, across.y, { steps: 5 });
    await page.mouse.up();
    expect(await page.locator(".sr-only").innerText()).toBe("2 notes selected");
    await page.keyboard.press("Control+c");
    await page.keyboard.press("Control+v");
    expect(await storedNotes()).toEqual([
      { p: 57, s: 1, d: 1, v: 100 },
      { p: 60, s: 2, d: 0.25, v: 100 },
      { p: 57, s: 4, d: 1, v: 100 },
      { p: 60, s: 5, d: 0.25, v: 100 },
    ]);
    await page.keyboard.press("Escape");

    // The stem of the note at beat 1, dragged to the lane's bottom: velocity 1.
    const lane = await page.locator("canvas.velocity-lane").boundingBox();
    if (lane === null) throw new Error("no lane");
    const x = lane.x + 1 + 40 + ((lane.width - 2 - 40) * 1) / 16;
    await page.mouse.move(x, lane.y + 10);
    await page.mouse.down();
    await page.mouse.move(x, lane.y + lane.height + 20, { steps: 3 });
    await page.mouse.up();
    const notes = await storedNotes();
    expect(notes?.[0]).toEqual({ p: 57, s: 1, d: 1, v: 1 });
    expect(notes?.slice(1).map((n) => n.v)).toEqual([100, 100, 100]);
  });

  it("zooms in, scrolls and still adds a note where it is clicked", async () => {
    await page.getByRole("button", { name: "Zoom in" }).click();
    await page.locator(".roll-scroll").evaluate((e) => (e.scrollLeft = 600));
    const add = await point(12.1, 62, 57, 60);
    await page.mouse.click(add.x, add.y);
    const notes = await storedNotes();
    // The last note shaped (the stem set to 1) gives the new note its length and velocity.
    expect(notes?.at(-1)).toEqual({ p: 62, s: 12, d: 1, v: 1 });
    await page.getByRole("button", { name: "Fit the pattern" }).click();
  });

  it("starts no file drag from the roll in Edit mode, and one from the hint's grip", async () => {
    const from = await point(3, 50, 57, 60);
    const downloads: string[] = [];
    page.on("download", (d) => downloads.push(d.suggestedFilename()));
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 20, from.y, { steps: 4 });
    await page.mouse.up();
    await page.waitForTimeout(300);
    expect(downloads).toEqual([]);
    const grip = await page.locator(".drag-hint").boundingBox();
    if (grip === null) throw new Error("no grip");
    await page.mouse.move(grip.x + 5, grip.y + 5);
    await page.mouse.down();
    await page.mouse.move(grip.x - 15, grip.y + 5, { steps: 4 });
    await page.mouse.up();
    await expect.poll(() => downloads.length).toBe(1);
  });

  it("resizes by the right edge, moves off the grid with Alt, selects with Shift, duplicates and erases with a double-click", async () => {
    const fresh = await openEdited(JSON.parse(stored));
    const previous = page;
    page = fresh;
    try {
      // The note 57 at beat 0, one beat long: its right edge at beat 1, dragged to beat 2.
      const edge = await point(0.97, 57);
      const longer = await point(1.97, 57);
      await page.mouse.move(edge.x, edge.y);
      await page.mouse.down();
      await page.mouse.move(longer.x, longer.y, { steps: 4 });
      await page.mouse.up();
      expect(await storedNotes()).toEqual([{ p: 57, s: 0, d: 2, v: 100 }]);

      // Alt holds the grid off: a tenth of a beat lands on a 1/32-beat step, not on 1/16.
      const body = await point(0.5, 57);
      const nudged = await point(0.6, 57);
      await page.keyboard.down("Alt");
      await page.mouse.move(body.x, body.y);
      await page.mouse.down();
      await page.mouse.move(nudged.x, nudged.y, { steps: 4 });
      await page.mouse.up();
      await page.keyboard.up("Alt");
      const [moved] = (await storedNotes()) ?? [];
      expect(moved.s).toBeGreaterThan(0.05);
      expect(moved.s).toBeLessThan(0.15);
      expect((moved.s * 32) % 1).toBe(0);

      // A second note, then Shift+click the first: both selected, Ctrl+D doubles them.
      const second = await point(3.1, 60);
      await page.mouse.click(second.x, second.y);
      // The rows now reach an octave past 57 and 60.
      const first = await point(moved.s + 1, 57, 57, 60);
      await page.keyboard.down("Shift");
      await page.mouse.click(first.x, first.y);
      await page.keyboard.up("Shift");
      expect(await page.locator(".sr-only").innerText()).toBe(
        "2 notes selected",
      );
      await page.keyboard.press("Control+d");
      const doubled = (await storedNotes()) ?? [];
      expect(doubled).toHaveLength(4);
      expect(doubled.map((n) => n.p).sort()).toEqual([57, 57, 60, 60]);

      // A double-click erases the note under it.
      const last = doubled.reduce((a, b) => (b.s > a.s ? b : a));
      const target = await point(last.s + 0.1, last.p, 57, 60);
      await page.mouse.dblclick(target.x, target.y);
      const left = (await storedNotes()) ?? [];
      expect(left).toHaveLength(3);
      expect(left).not.toContainEqual(last);
    } finally {
      page = previous;
      await fresh.close();
    }
  });

  it("scrolls a wide pitch range instead of thinning its rows, and still adds where it is clicked", async () => {
    const pattern = {
      name: "A lead #9",
      bars: 4,
      root: 9,
      scale: "minor",
      part: "lead",
      seed: 9,
      notes: [
        { p: 40, s: 0, d: 1, v: 100 },
        { p: 81, s: 2, d: 1, v: 100 },
      ],
    };
    const wide = await openEdited({
      v: 1,
      settings: {},
      pattern,
      midiOut: true,
    });
    // Rows 28 to 93: 66 rows of at least 10 px, taller than the roll's area.
    const scroller = wide.locator(".roll-scroll");
    const area = await scroller.boundingBox();
    const canvas = wide.locator("canvas.roll");
    const tall = await canvas.boundingBox();
    if (area === null || tall === null) throw new Error("no roll");
    expect(tall.height).toBeGreaterThanOrEqual(660);
    expect(tall.height).toBeGreaterThan(area.height);
    await scroller.evaluate((e) => (e.scrollTop = e.scrollHeight));
    const box = await canvas.boundingBox();
    if (box === null) throw new Error("no roll");
    const rowHeight = box.height / 66;
    // A3 (57), near the bottom once scrolled down, at beat 3.
    const x = box.x + 40 + (3.1 * (box.width - 40)) / 16;
    const y = box.y + (93 - 57 + 0.5) * rowHeight;
    expect(y).toBeLessThan(area.y + area.height);
    await wide.mouse.click(x, y);
    await wide.waitForTimeout(400);
    const saved = JSON.parse(
      (await wide.evaluate(() =>
        localStorage.getItem("lumeno_plugin_dev_state"),
      )) ?? "null",
    ) as UiDocument;
    expect(saved.pattern?.notes).toContainEqual({
      p: 57,
      s: 3,
      d: 0.25,
      v: 100,
    });
    await wide.close();
  });

  it("forces a note clicked between scale rows onto the scale, and leaves it where clicked with forcing off", async () => {
    const keyed = await openEdited(JSON.parse(stored));
    const previous = page;
    page = keyed;
    try {
      // A♯3 (58) is no tone of A minor: with forcing on, the note lands on A3 below it.
      const sharp = await point(2.1, 58);
      await page.mouse.click(sharp.x, sharp.y);
      expect(await storedNotes()).toContainEqual({
        p: 57,
        s: 2,
        d: 0.25,
        v: 100,
      });
      await page.getByLabel("Force notes into the key").uncheck();
      const again = await point(3.1, 58);
      await page.mouse.click(again.x, again.y);
      expect(await storedNotes()).toContainEqual({
        p: 58,
        s: 3,
        d: 0.25,
        v: 100,
      });
    } finally {
      page = previous;
      await keyed.close();
    }
  });

  it("toggles drum hits on the lanes", async () => {
    const pattern = {
      name: "A drums #7",
      bars: 4,
      root: 9,
      scale: "minor",
      part: "drums",
      seed: 7,
      notes: [{ p: 36, s: 0, d: 0.25, v: 110 }],
    };
    const drums = await openEdited({
      v: 1,
      settings: { part: "drums" },
      pattern,
      midiOut: true,
    });
    const box = await drums.locator("canvas.roll").boundingBox();
    if (box === null) throw new Error("no roll");
    // Eight lanes, Kick at the bottom; the clap (39) is the third; beats from the 52 px gutter.
    const lane = (index: number, beat: number) => ({
      x: box.x + 52 + (beat * (box.width - 52)) / 16,
      y: box.y + (7 - index + 0.5) * (box.height / 8),
    });
    const clap = lane(2, 1.1);
    await drums.mouse.click(clap.x, clap.y);
    const kick = lane(0, 0.1);
    await drums.mouse.click(kick.x, kick.y);
    await drums.waitForTimeout(400);
    const saved = JSON.parse(
      (await drums.evaluate(() =>
        localStorage.getItem("lumeno_plugin_dev_state"),
      )) ?? "null",
    ) as UiDocument;
    expect(saved.pattern?.notes).toEqual([{ p: 39, s: 1, d: 0.25, v: 100 }]);
    await drums.close();
  });

  it("logged no error", () => {
    expect(watched.errors).toEqual([]);
  });
});
