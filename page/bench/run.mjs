// Prints microseconds per call for the page's pattern work. Not a pass/fail test:
// the machine is shared, so each figure is the median of many short batches.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { build } from "vite";

// The cases are bundled into one module first, as the page and the command ship the
// code: run through Vite's module runner instead, every call between modules would go
// through a live-binding lookup that the shipped code never pays.
const outDir = await mkdtemp(join(tmpdir(), "lumeno-bench-"));
await build({
  configFile: false,
  logLevel: "silent",
  build: {
    outDir,
    minify: false,
    lib: {
      entry: new URL("./patterns.ts", import.meta.url).pathname,
      formats: ["es"],
      fileName: "patterns",
    },
  },
});
const module = await import(join(outDir, "patterns.js"));
await rm(outDir, { recursive: true, force: true });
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
