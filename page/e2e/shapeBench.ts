import type { Page } from "playwright-core";
import { launchChromium, openGeneratedArp } from "./browser";
import { percentile } from "./editBench";

// A Shape knob turned by a drag over a 16-bar pattern: each pointer move regenerates the
// selected pattern from its seed and repaints the roll. Each move is timed from its
// dispatch to the end of the roll's repaint, inside the page, beside the Swing knob
// turned the same way, which repaints the roll without regenerating anything.

const steps = 60;

/**
 * Per pointer move on the knob: the time until the roll was repainted, in ms, and how
 * many moves were repainted only after the next frame had begun.
 */
function knobTimes(
  page: Page,
  label: string,
): Promise<{ times: number[]; late: number }> {
  return page.evaluate(
    async ({ label, steps }) => {
      const knob = document.querySelector(
        `[role=slider][aria-label="${label}"]`,
      ) as SVGSVGElement;
      const box = knob.getBoundingClientRect();
      const at = (up: number) => ({
        clientX: box.left + box.width / 2,
        clientY: box.top + box.height / 2 - up,
        bubbles: true,
        pointerId: 1,
        button: 0,
        buttons: 1,
      });
      const marks = window as unknown as { __lastDraw: number };
      knob.dispatchEvent(new PointerEvent("pointerdown", at(0)));
      const times: number[] = [];
      let late = 0;
      for (let i = 1; i <= steps; i++) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        marks.__lastDraw = 0;
        const start = performance.now();
        // Up and back in 3 px moves, 2% of the knob's travel each, so every move
        // changes the value: from where it stands 20% up and back, three times.
        const up = 3 * (10 - Math.abs(10 - (i % 20)));
        knob.dispatchEvent(new PointerEvent("pointermove", at(up)));
        // A repaint may come a frame or two late; it is waited for, and counted.
        let frames = 0;
        while (marks.__lastDraw === 0 && frames < 5) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          frames += 1;
        }
        late += frames > 1 ? 1 : 0;
        times.push(marks.__lastDraw === 0 ? NaN : marks.__lastDraw - start);
      }
      knob.dispatchEvent(new PointerEvent("pointerup", at(0)));
      return { times, late };
    },
    { label, steps },
  );
}

/** Prints the Density knob's move → repaint times on a 16-bar arp, beside the Swing knob's. */
export async function shapeKnobBenchmark(): Promise<void> {
  const chromium = await launchChromium({ width: 1200, height: 800 });
  try {
    const { page, notes } = await openGeneratedArp(chromium, 321);
    console.log(
      `\nShape knob drag, 16-bar arp (${notes} notes at 50%): pointer move → pattern regenerated and roll repainted, ${steps} moves (goal: p95 ≤ 16 ms)`,
    );
    for (const [name, label] of [
      ["Density (regenerates)", "Density"],
      ["baseline: Swing (no regeneration)", "Swing"],
    ]) {
      await knobTimes(page, label);
      const { times, late } = await knobTimes(page, label);
      console.log(
        `  ${name.padEnd(34)} median ${percentile(times, 0.5).toFixed(2)} ms, p95 ${percentile(times, 0.95).toFixed(2)} ms, max ${percentile(times, 1).toFixed(2)} ms${late > 0 ? `, ${late} of ${steps} moves repainted after the next frame began` : ""}`,
      );
    }
  } finally {
    await chromium.close();
  }
}
