// Prints how every part answers its Shape controls: per part and control, the mean of
// the control's statistic at the five knob settings over the seeds. Not a pass/fail
// test; src/music/shapeResponse.test.ts holds the bounds.
import { runnerImport } from "vite";

const seeds = Number(process.argv[2] ?? 200);
const { module: response } = await runnerImport(
  new URL("../src/music/shapeResponse.ts", import.meta.url).pathname,
);
const { module: random } = await runnerImport(
  new URL("../src/test/random.ts", import.meta.url).pathname,
);

const units = {
  notesPerBar: "notes per bar",
  offEighths: "share of onsets off the eighths",
  distinctBeats: "different one-beat step patterns",
  meanPitch: "mean pitch",
  gate: "length ÷ time to the next onset",
  velocitySpread: "velocity p90 − p10",
};
const figure = (value) =>
  (Math.abs(value) < 10 ? value.toFixed(2) : value.toFixed(1)).padStart(7);

const measured = response.measureShapeResponse(seeds, random.mulberry32);
console.log(
  `${seeds} seeds × 5 settings, ${response.measuredBars}-bar patterns in every key and scale, forced into the key and cleaned`,
);
for (const [control, statistics] of Object.entries(response.statisticsOf)) {
  const settings = response.knobSettings(control);
  for (const statistic of statistics) {
    console.log(`\n${control}: ${units[statistic]}`);
    console.log(
      `  ${"part".padEnd(8)}${settings.map((s) => String(s).padStart(7)).join("")}`,
    );
    for (const [part, controls] of Object.entries(measured))
      console.log(
        `  ${part.padEnd(8)}${controls[control].map((row) => figure(row[statistic])).join("")}`,
      );
  }
}
