import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { UiDocument } from "../src/state/document";
import { openBuiltPage, type Chromium, type Watched } from "./browser";

// The Shape row in Chromium with the real pointer: a drag on the Density knob reshapes
// the pattern from its seed with more notes in the roll, and Undo takes the whole drag
// back in one step.

let chromium: Chromium;
let page: Page;
let watched: Watched;

async function storedDocument(): Promise<UiDocument> {
  // The page saves 150 ms after the last change.
  await page.waitForTimeout(400);
  const text = await page.evaluate(() =>
    localStorage.getItem("lumeno_plugin_dev_state"),
  );
  return JSON.parse(text ?? "null") as UiDocument;
}

const noteCount = async () =>
  Number((await page.locator(".meta span").first().innerText()).split(" ")[0]);
const rollImage = () => page.locator("canvas.roll").screenshot();

/** The roll's picture once two shots 100 ms apart agree: fonts and the first frames may still be drawing. */
async function settledRollImage(): Promise<Buffer> {
  let last = await rollImage();
  for (let tries = 0; tries < 30; tries++) {
    await page.waitForTimeout(100);
    const next = await rollImage();
    if (next.equals(last)) return next;
    last = next;
  }
  return last;
}

beforeAll(async () => {
  ({ chromium, page, watched } = await openBuiltPage({
    viewport: { width: 1000, height: 700 },
  }));
});

afterAll(async () => {
  await chromium?.close();
});

describe("the Shape row in Chromium", () => {
  it("reshapes the pattern with more notes as Density is dragged up, and undoes the drag in one step", async () => {
    await page.locator("#seed").fill("321");
    await page.getByRole("button", { name: "Generate" }).click();
    await page.locator(".meta b").waitFor();
    const first = (await storedDocument()).pattern;
    const firstCount = await noteCount();
    expect(firstCount).toBe(first?.notes.length);
    const firstImage = await settledRollImage();

    const density = page.getByRole("slider", { name: "Density" });
    const box = await density.boundingBox();
    if (box === null) throw new Error("no Density knob");
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    // 60 px of the knob's 150 px travel: from 50% to 90%, in six moves.
    await page.mouse.move(x, y - 60, { steps: 6 });
    await page.mouse.up();
    expect(await density.getAttribute("aria-valuetext")).toBe("90%");

    const denser = (await storedDocument()).pattern;
    expect(denser?.seed).toBe(321);
    expect(denser?.name).toBe(first?.name);
    expect(denser?.shape?.density).toBe(0.9);
    expect(await noteCount()).toBe(denser?.notes.length);
    expect(await noteCount()).toBeGreaterThan(firstCount);
    expect((await rollImage()).equals(firstImage)).toBe(false);

    await page.getByRole("button", { name: "Undo" }).click();
    expect((await storedDocument()).pattern).toEqual(first);
    expect(await noteCount()).toBe(firstCount);
    expect(await density.getAttribute("aria-valuetext")).toBe("50%");
    // The roll repaints on the frame after the undo, which a busy machine may delay.
    await expect
      .poll(async () => (await rollImage()).equals(firstImage), {
        timeout: 5000,
      })
      .toBe(true);
    // One step back was the whole drag; the next goes to before Generate.
    await page.getByRole("button", { name: "Undo" }).click();
    expect((await storedDocument()).pattern).toBeNull();
    expect(watched.errors).toEqual([]);
  });

  it.each([
    [820, 560],
    [1000, 700],
  ])(
    "fits the five knobs and their whole labels side by side in the first card at %i × %i",
    async (width, height) => {
      await page.setViewportSize({ width, height });
      const overlaps = await page.evaluate(() => {
        const row = document.querySelector(".shape") as HTMLElement;
        const inside = row.getBoundingClientRect();
        const boxes = [...row.querySelectorAll(".knob")].map((knob) => {
          const label = knob.querySelector("span") as HTMLElement;
          const box = label.getBoundingClientRect();
          // A label squeezed below its text's width would be cut or run into the next.
          const cut = label.scrollWidth > Math.ceil(box.width);
          return { left: box.left, right: box.right, cut };
        });
        const faults: string[] = [];
        boxes.forEach((box, i) => {
          if (box.cut) faults.push(`label ${i} cut`);
          if (box.left < inside.left || box.right > inside.right)
            faults.push(`label ${i} outside the row`);
          if (i > 0 && box.left < boxes[i - 1].right)
            faults.push(`label ${i} overlaps label ${i - 1}`);
        });
        return faults;
      });
      expect(overlaps).toEqual([]);
    },
  );
});
