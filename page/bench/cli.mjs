// Prints how long lumeno-generate takes for 100 patterns, from starting Node to the
// last file written. Not a pass/fail test: the machine is shared, so the figure is
// the median of several runs. Builds the command into a temporary folder first.
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { runnerImport } from "vite";

const { module } = await runnerImport(
  new URL("../src/test/builtCommand.ts", import.meta.url).pathname,
);
const { folder: work, command, remove } = module.buildCommand("inherit");
const runs = 9;

try {
  const time = (args) => {
    const start = performance.now();
    const result = spawnSync(process.execPath, [command, ...args]);
    if (result.status !== 0) throw new Error(String(result.stderr));
    return performance.now() - start;
  };
  const median = (args) => {
    const times = Array.from({ length: runs }, (_, i) =>
      time([...args, "--out", join(work, `out${i}`)]),
    ).sort((a, b) => a - b);
    return times[runs >> 1];
  };
  const cases = [
    ["--help (Node start-up)", ["--help"]],
    ["--count 1, 4-bar lead", ["--seed", "1"]],
    ["--count 100, 4-bar lead", ["--seed", "1", "--count", "100"]],
    [
      "--count 100, 16-bar stabs",
      ["--part", "stabs", "--bars", "16", "--seed", "1", "--count", "100"],
    ],
  ];
  console.log(`lumeno-generate, median of ${runs} runs, wall clock`);
  for (const [name, args] of cases)
    console.log(
      `  ${name.padEnd(28)} ${median(args).toFixed(0).padStart(5)} ms`,
    );
} finally {
  remove();
}
