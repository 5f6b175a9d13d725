import type { Page } from "playwright-core";
import { partForSound, render, stackOfFour } from "./offline";
import type { RenderRequest } from "./offlineRenderer";
import { ensureBuilt } from "./build";
import {
  launchChromium,
  openGeneratedArp,
  openOfflineRenderer,
} from "./browser";
import { editDragBenchmark } from "./editBench";
import { libraryBenchmark } from "./libraryBench";
import { shapeKnobBenchmark } from "./shapeBench";
import type { ConcreteSoundId } from "../src/music/sounds";

// Figures, not verdicts: the machine is shared with native builds, so each
// figure is a median and is printed beside a baseline measured the same way.

const clicks = 50;

function median(values: number[]): number {
  const sorted = values.filter((v) => !Number.isNaN(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  return sorted[sorted.length >> 1];
}

/** Click-to-roll times for a button, measured inside the page: until the last note is drawn, and until the next frame. */
async function clickTimes(
  page: Page,
  selector: string,
  count: number,
): Promise<{ drawn: number[]; frame: number[] }> {
  return page.evaluate(
    async ({ selector, count }) => {
      const target = document.querySelector(selector) as HTMLElement;
      const marks = window as unknown as { __lastDraw: number };
      const drawn: number[] = [];
      const frame: number[] = [];
      for (let i = 0; i < count; i++) {
        // Start each click on a fresh frame, as a user's click would.
        await new Promise((resolve) => requestAnimationFrame(resolve));
        marks.__lastDraw = 0;
        const start = performance.now();
        target.click();
        // React renders a click's update in a microtask after the handler, so the
        // roll is drawn before the frame; its time is read once the frame is due.
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const end = performance.now();
        drawn.push(marks.__lastDraw === 0 ? NaN : marks.__lastDraw - start);
        frame.push(end - start);
      }
      return { drawn, frame };
    },
    { selector, count },
  );
}

async function generateBenchmark(): Promise<void> {
  const chromium = await launchChromium({ width: 1200, height: 800 });
  try {
    const { page, notes } = await openGeneratedArp(chromium);
    for (let i = 0; i < 5; i++) await clickTimes(page, "button.primary", 1);
    const generate = await clickTimes(page, "button.primary", clicks);
    const toggle = await clickTimes(page, "#snap", clicks);

    console.log(
      `\nGenerate click → roll painted, 16-bar arp (${notes} notes), median of ${clicks} (goal ≤ 16 ms)`,
    );
    console.log(
      `  ${"case".padEnd(34)} ${"drawn ms".padStart(9)} ${"next frame ms".padStart(14)}`,
    );
    const ms = (value: number) =>
      (Number.isNaN(value) ? "–" : value.toFixed(2)).padStart(9);
    const row = (name: string, t: { drawn: number[]; frame: number[] }) =>
      console.log(
        `  ${name.padEnd(34)} ${ms(median(t.drawn))} ${ms(median(t.frame)).padStart(14)}`,
      );
    row("Generate (click → roll drawn)", generate);
    row("baseline: a checkbox, no redraw", toggle);
  } finally {
    await chromium.close();
  }
}

async function renderBenchmark(): Promise<void> {
  const chromium = await launchChromium();
  try {
    const page = await openOfflineRenderer(chromium);
    const bars = 16;
    const bpm = 142;
    const runs = 3;
    console.log(
      `\nOffline render, ${bars} bars at ${bpm} BPM with kick and reverb tail, median of ${runs} (goal ≥ 20× real time, a four-layer stack ≥ 10×)`,
    );
    console.log(
      `  ${"sound (part)".padEnd(28)} ${"notes".padStart(6)} ${"audio s".padStart(8)} ${"render ms".padStart(10)} ${"× real time".padStart(12)}`,
    );
    const base = { bars, bpm, kick: true, seed: 11 };
    const cases: [string, RenderRequest][] = [
      [
        "baseline: no notes",
        { ...base, sound: "supersaw", part: "lead", empty: true },
      ],
      ...Object.entries(partForSound).map(
        ([sound, part]): [string, RenderRequest] => [
          `${sound} (${part})`,
          { ...base, sound: sound as ConcreteSoundId, part },
        ],
      ),
      ["stack: arp bass chords lead", { ...base, ...stackOfFour }],
    ];
    for (const [name, request] of cases) {
      const results = [];
      for (let i = 0; i < runs; i++) results.push(await render(page, request));
      const ms = median(results.map((r) => r.renderMs));
      const { seconds, notes } = results[0];
      console.log(
        `  ${name.padEnd(28)} ${String(notes).padStart(6)} ${seconds.toFixed(1).padStart(8)} ${ms.toFixed(0).padStart(10)} ${((seconds * 1000) / ms).toFixed(1).padStart(11)}×`,
      );
    }
  } finally {
    await chromium.close();
  }
}

/** Builds the page if needed and prints the benchmarks. */
export async function main(): Promise<void> {
  ensureBuilt();
  await generateBenchmark();
  await editDragBenchmark();
  await shapeKnobBenchmark();
  await libraryBenchmark();
  await renderBenchmark();
}
