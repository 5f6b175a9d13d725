import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const pageDir = join(dirname(fileURLToPath(import.meta.url)), "../..");

/** lumeno-generate as people run it, built into a temporary folder of its own. */
export interface BuiltCommand {
  /** The temporary folder: the command lies in its "bin", the rest is free for output. */
  folder: string;
  /** The built command, to be run by Node. */
  command: string;
  /** Removes the folder and everything in it. */
  remove(): void;
}

/**
 * Builds lumeno-generate from the current sources by its own Vite configuration into a
 * new temporary folder, so that a stale dist/ never passes for it. `stdio` says where
 * the build's messages go.
 */
export function buildCommand(stdio: "pipe" | "inherit"): BuiltCommand {
  const folder = mkdtempSync(join(tmpdir(), "lumeno-generate-"));
  const remove = () => rmSync(folder, { recursive: true, force: true });
  try {
    execFileSync(
      process.execPath,
      [
        join(pageDir, "node_modules/vite/bin/vite.js"),
        "build",
        "--config",
        "vite.cli.config.ts",
        "--outDir",
        join(folder, "bin"),
        "--logLevel",
        "error",
      ],
      { cwd: pageDir, stdio },
    );
  } catch (error) {
    remove();
    throw error;
  }
  return {
    folder,
    command: join(folder, "bin", "lumeno-generate.mjs"),
    remove,
  };
}
