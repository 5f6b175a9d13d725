import type { Page } from "playwright-core";
import { launchChromium, pageUrl, recordLastDraw } from "./browser";

// The roll's edit drag with a full stack: six layers of 256 notes over 16 bars, the
// selected one edited. Each pointer move is timed from its dispatch to the end of the
// roll's repaint (its last selection outline), inside the page.

const layers = 6;
const notesPerLayer = 256;
const bars = 16;
const moves = 120;

/** A six-layer stack document in edit mode; layer i's notes run over pitches 48 + 4i … + 23. */
function sixLayerDocument(): string {
  const layer = (i: number) => ({
    pattern: {
      name: `A arp #${100 + i}`,
      bars,
      root: 9,
      scale: "minor",
      part: "arp",
      notes: Array.from({ length: notesPerLayer }, (_, n) => ({
        p: 48 + 4 * i + ((n * 5) % 24),
        s: n * 0.25,
        d: 0.25,
        v: 100,
      })),
    },
    channel: i + 1,
    muted: false,
    solo: false,
  });
  const stack = {
    layers: Array.from({ length: layers }, (_, i) => layer(i)),
    selected: 0,
    progression: [0, 5, 2, 6],
  };
  return JSON.stringify({
    v: 1,
    settings: { part: "arp", bars, rollMode: "edit" },
    pattern: stack.layers[0].pattern,
    midiOut: true,
    stack,
  });
}

/** Per pointer move: the time until the roll was repainted, in ms. */
function dragTimes(page: Page): Promise<number[]> {
  return page.evaluate(
    async ({ moves, bars }) => {
      const canvas = document.querySelector("canvas.roll") as HTMLCanvasElement;
      const box = canvas.getBoundingClientRect();
      // The rows span every layer's notes (48 … 91) an octave further: 36 … 103.
      const rowHeight = box.height / (103 - 36 + 1);
      const beatWidth = (box.width - 40) / (bars * 4);
      const at = (beat: number, pitch: number) => ({
        clientX: box.left + 40 + beat * beatWidth,
        clientY: box.top + (103 - pitch + 0.5) * rowHeight,
        bubbles: true,
        pointerId: 1,
        button: 0,
        buttons: 1,
      });
      const marks = window as unknown as { __lastDraw: number };
      // Layer 0's first note: pitch 48 at beat 0, a sixteenth long.
      canvas.dispatchEvent(new PointerEvent("pointerdown", at(0.1, 48)));
      const times: number[] = [];
      for (let i = 1; i <= moves; i++) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        marks.__lastDraw = 0;
        const start = performance.now();
        const beat = 0.1 + (i % 16) * 0.25;
        canvas.dispatchEvent(
          new PointerEvent("pointermove", at(beat, 48 + (i % 5))),
        );
        await new Promise((resolve) => requestAnimationFrame(resolve));
        times.push(marks.__lastDraw === 0 ? NaN : marks.__lastDraw - start);
      }
      canvas.dispatchEvent(new PointerEvent("pointerup", at(0.1, 48)));
      return times;
    },
    { moves, bars },
  );
}

/** The value at `share` (0..1) of the sorted times, NaN (a step not repainted) left out. */
export function percentile(values: number[], share: number): number {
  const sorted = values.filter((v) => !Number.isNaN(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

/** Prints the edit drag's repaint times with a full stack. */
export async function editDragBenchmark(): Promise<void> {
  const chromium = await launchChromium({ width: 1200, height: 800 });
  try {
    const page = await chromium.context.newPage();
    const document = sixLayerDocument();
    await page.addInitScript(
      (text) => localStorage.setItem("lumeno_plugin_dev_state", text),
      document,
    );
    await page.addInitScript(recordLastDraw);
    await page.goto(pageUrl);
    await page.waitForSelector("canvas.roll.editing");
    await dragTimes(page);
    const times = await dragTimes(page);
    const missed = times.filter((t) => Number.isNaN(t)).length;
    console.log(
      `\nEdit drag with ${layers} layers × ${notesPerLayer} notes, ${bars} bars: pointer move → roll repainted, ${moves} moves (goal: median ≤ 4 ms, p95 ≤ 12 ms)`,
    );
    console.log(
      `  median ${percentile(times, 0.5).toFixed(2)} ms, p95 ${percentile(times, 0.95).toFixed(2)} ms, max ${percentile(times, 1).toFixed(2)} ms${missed > 0 ? `, ${missed} moves not repainted before the next frame` : ""}`,
    );
  } finally {
    await chromium.close();
  }
}
