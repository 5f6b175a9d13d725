// Prints the page's browser benchmarks: Generate click to painted roll, and the
// preview's offline render speed. Not a pass/fail test; see e2e/bench.ts.
import { runnerImport } from "vite";

const { module } = await runnerImport(
  new URL("./bench.ts", import.meta.url).pathname,
);
await module.main();
