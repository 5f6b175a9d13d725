import type { Page } from "playwright-core";
import { partIds } from "../src/music/parts";
import { launchChromium, pageUrl } from "./browser";
import { percentile } from "./editBench";

// The library drawer over 10,000 entries: each keystroke in the search field and each
// filter change is timed inside the page from its dispatch until the list is rendered
// and laid out, and until the frame after it; then the list is scrolled end to end a
// step per frame and the frames' lengths are recorded.

const entryCount = 10_000;

/**
 * Runs in the page before its script: a plug-in stand-in whose library lists `count`
 * entries of varied parts, keys, lengths, tags and ratings. The part ids come in as
 * an argument: the function is sent to the page as text, so it can import nothing.
 */
function pluginWithLargeLibrary({
  count,
  parts,
}: {
  count: number;
  parts: readonly string[];
}): void {
  type Complete = (payload: { promiseId: number; result: unknown }) => void;
  const handlers: Complete[] = [];
  const words = [
    "dark",
    "driving",
    "warehouse",
    "peak",
    "intro",
    "303",
    "rolling",
    "hypnotic",
    "bright",
    "dub",
  ];
  const entries = Array.from({ length: count }, (_, i) => ({
    id: `item ${String(i).padStart(5, "0")}`,
    state: "ok",
    kind: i % 7 === 0 ? "stack" : "pattern",
    name: `${words[i % 10]} ${parts[i % 10]} ${i}`,
    part: parts[i % 10],
    root: i % 12,
    scale: ["minor", "harm", "phryg", "major"][i % 4],
    bars: [2, 4, 8, 16][i % 4],
    bpm: 120 + (i % 30),
    tags: [words[(i * 3) % 10], words[(i * 7 + 1) % 10]],
    rating: i % 6,
    savedAt: new Date(Date.UTC(2026, 0, 1) + i * 3_600_000).toISOString(),
  }));
  const answers: Record<string, () => unknown> = {
    getUiState: () => "",
    setUiState: () => null,
    getHostInfo: () => ({
      bpm: 0,
      playing: false,
      version: "1.0.0",
      format: "Standalone",
      midiFolder: "",
    }),
    libraryList: () => ({ folder: "/bench", entries, error: "" }),
  };
  (window as unknown as { __JUCE__: unknown }).__JUCE__ = {
    backend: {
      addEventListener(id: string, handler: Complete) {
        if (id === "__juce__complete") handlers.push(handler);
      },
      emitEvent(id: string, payload: { name: string; resultId: number }) {
        if (id !== "__juce__invoke") return;
        const result = answers[payload.name]?.() ?? null;
        setTimeout(() => {
          for (const handler of handlers)
            handler({ promiseId: payload.resultId, result });
        }, 0);
      },
    },
    initialisationData: { __juce__functions: Object.keys(answers) },
  };
}

interface Times {
  rendered: number[];
  frame: number[];
}

/** Per keystroke typed into the search field (then erased): ms until rendered and laid out, and until the next frame. */
function keystrokeTimes(
  page: Page,
  text: string,
  rounds: number,
): Promise<Times> {
  return page.evaluate(
    async ({ text, rounds }) => {
      const field = document.querySelector(
        '[role=dialog] input[type="search"]',
      ) as HTMLInputElement;
      const list = document.querySelector(".lib-list") as HTMLElement;
      const setValue = Object.getOwnPropertyDescriptor(
        HTMLInputElement.prototype,
        "value",
      )?.set as (this: HTMLInputElement, v: string) => void;
      const rendered: number[] = [];
      const frame: number[] = [];
      const values: string[] = [];
      for (let i = 1; i <= text.length; i++) values.push(text.slice(0, i));
      for (let i = text.length - 1; i >= 0; i--) values.push(text.slice(0, i));
      for (let round = 0; round < rounds; round++)
        for (const value of values) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          const start = performance.now();
          setValue.call(field, value);
          field.dispatchEvent(new Event("input", { bubbles: true }));
          // React renders a discrete event's update before the event returns; reading
          // the list's layout makes the browser lay the new rows out now.
          void list.scrollHeight;
          void (list.lastElementChild as HTMLElement).getBoundingClientRect();
          rendered.push(performance.now() - start);
          await new Promise((resolve) => requestAnimationFrame(resolve));
          frame.push(performance.now() - start);
        }
      return { rendered, frame };
    },
    { text, rounds },
  );
}

/** Per change of a filter menu through all its values: ms until rendered and laid out, and until the next frame. */
function filterTimes(
  page: Page,
  label: string,
  rounds: number,
): Promise<Times> {
  return page.evaluate(
    async ({ label, rounds }) => {
      const menu = document.querySelector(
        `[role=dialog] select[aria-label="${label}"]`,
      ) as HTMLSelectElement;
      const list = document.querySelector(".lib-list") as HTMLElement;
      const rendered: number[] = [];
      const frame: number[] = [];
      const values = [...menu.options].map((option) => option.value);
      for (let round = 0; round < rounds; round++)
        for (const value of [...values.slice(1), values[0]]) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          const start = performance.now();
          menu.value = value;
          menu.dispatchEvent(new Event("change", { bubbles: true }));
          void list.scrollHeight;
          rendered.push(performance.now() - start);
          await new Promise((resolve) => requestAnimationFrame(resolve));
          frame.push(performance.now() - start);
        }
      return { rendered, frame };
    },
    { label, rounds },
  );
}

/** Reads the library again by closing and opening the drawer, then times the first change to sorting by name. */
async function firstSortTime(page: Page): Promise<number> {
  await page.getByRole("button", { name: "Close library" }).click();
  await page.getByRole("button", { name: "Library", exact: true }).click();
  await page.locator(".lib-list [role=listitem]").first().waitFor();
  return page.evaluate(async () => {
    const menu = document.querySelector(
      '[role=dialog] select[aria-label="Sort"]',
    ) as HTMLSelectElement;
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const start = performance.now();
    menu.value = "name";
    menu.dispatchEvent(new Event("change", { bubbles: true }));
    return performance.now() - start;
  });
}

/** Scrolls the list from top to bottom by `step` px a frame; the frames' lengths in ms and the rows held at most. */
function scrollFrames(
  page: Page,
  step: number,
): Promise<{ frames: number[]; rows: number }> {
  return page.evaluate(async (step) => {
    const list = document.querySelector(".lib-list") as HTMLElement;
    list.scrollTop = 0;
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const frames: number[] = [];
    let rows = 0;
    let last = await new Promise<number>((resolve) =>
      requestAnimationFrame(resolve),
    );
    while (list.scrollTop + list.clientHeight < list.scrollHeight - 1) {
      list.scrollTop += step;
      const now = await new Promise<number>((resolve) =>
        requestAnimationFrame(resolve),
      );
      frames.push(now - last);
      last = now;
      rows = Math.max(rows, list.querySelectorAll("[role=listitem]").length);
    }
    return { frames, rows };
  }, step);
}

function summary(values: number[]): string {
  const ms = (share: number) => percentile(values, share).toFixed(2);
  return `median ${ms(0.5)} ms, p95 ${ms(0.95)} ms, max ${ms(1)} ms`;
}

/** Prints the search, filter and scroll figures of the library drawer over 10,000 entries. */
export async function libraryBenchmark(): Promise<void> {
  const chromium = await launchChromium({ width: 1200, height: 800 });
  try {
    const page = await chromium.context.newPage();
    await page.addInitScript(pluginWithLargeLibrary, {
      count: entryCount,
      parts: partIds,
    });
    await page.goto(pageUrl);
    await page.waitForSelector("canvas.roll");
    await page.getByRole("button", { name: "Library", exact: true }).click();
    await page.getByText(`${entryCount} of ${entryCount} items`).waitFor();
    await keystrokeTimes(page, "dark", 1);
    console.log(
      `\nLibrary drawer, ${entryCount} entries: keystroke or filter change → list rendered and laid out (goal: p95 ≤ 16 ms)`,
    );
    // Each change starts just after a frame, so the next frame comes about 16.7 ms later
    // unless the work made the page miss it.
    const row = (name: string, times: Times) => {
      const late = times.frame.filter((ms) => ms > 20).length;
      console.log(
        `  ${name.padEnd(34)} ${summary(times.rendered)}; ${late} of ${times.frame.length} painted a frame late`,
      );
    };
    row(
      'search, typing "hypnotic dub"',
      await keystrokeTimes(page, "hypnotic dub", 3),
    );
    row("filter: Part, through every part", await filterTimes(page, "Part", 3));
    row("filter: Minimum rating", await filterTimes(page, "Minimum rating", 5));
    row("order: Sort, through all three", await filterTimes(page, "Sort", 10));
    const firstSort = await firstSortTime(page);
    console.log(
      `  the first sort by name of a new listing (then kept): ${firstSort.toFixed(2)} ms`,
    );
    const { frames, rows } = await scrollFrames(page, 68 * 25);
    console.log(
      `  scroll end to end, 25 rows a frame (${frames.length} frames, at most ${rows} rows held): frame ${summary(frames)}`,
    );
  } finally {
    await chromium.close();
  }
}
