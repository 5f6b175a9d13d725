// Prints microseconds per call for the page's pattern work. Not a pass/fail test:
// the machine is shared, so each figure is the median of many short batches.
import { performance } from "node:perf_hooks";
import { runnerImport } from "vite";

const { module } = await runnerImport(
  new URL("./patterns.ts", import.meta.url).pathname,
);
const batches = 40;
const callsPerBatch = 200;

function measure({ run }) {
  for (let i = 0; i < 2000; i++) run(); // warm up the JIT
  const perCall = [];
  for (let b = 0; b < batches; b++) {
    const start = performance.now();
    for (let i = 0; i < callsPerBatch; i++) run();
    perCall.push(((performance.now() - start) * 1000) / callsPerBatch);
  }
  perCall.sort((a, b) => a - b);
  return { median: perCall[batches >> 1], worst: perCall[batches - 1] };
}

let group = "";
for (const c of [module.baseline, ...module.cases]) {
  if (c.group !== group) {
    group = c.group;
    console.log(`\n${group}`);
    console.log(
      `  ${"case".padEnd(24)} ${"median µs/call".padStart(15)} ${"worst batch".padStart(12)}`,
    );
  }
  const { median, worst } = measure(c);
  console.log(
    `  ${c.name.padEnd(24)} ${median.toFixed(1).padStart(15)} ${worst.toFixed(1).padStart(12)}`,
  );
}
