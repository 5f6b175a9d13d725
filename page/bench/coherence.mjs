// Prints how well each part fits the chords of a stack, as a layer of the stack and
// made on its own (the baseline). Not a pass/fail test; src/music/coherence.test.ts
// holds the bound.
import { runnerImport } from "vite";

const seeds = Number(process.argv[2] ?? 100);
const { module: coherence } = await runnerImport(
  new URL("../src/music/coherence.ts", import.meta.url).pathname,
);
const { module: random } = await runnerImport(
  new URL("../src/test/random.ts", import.meta.url).pathname,
);

const { parts, total } = coherence.measureCoherence(seeds, random.mulberry32);
const percent = (fit) =>
  `${(100 * coherence.chordToneShare(fit)).toFixed(1)} %`.padStart(9);
console.log(
  `${seeds} seeds × 12 keys × 4 scales; notes on eighth-note lines that are tones of their bar's chord`,
);
console.log(
  `  ${"part".padEnd(10)} ${"in a stack".padStart(10)} ${"on its own".padStart(10)}`,
);
for (const [part, figures] of Object.entries(parts))
  console.log(
    `  ${part.padEnd(10)} ${percent(figures.stack)} ${percent(figures.alone)}`,
  );
console.log(
  `  ${"all".padEnd(10)} ${percent(total.stack)} ${percent(total.alone)}`,
);
