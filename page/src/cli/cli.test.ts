import { spawnSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { stackOf, swingStack } from "../state/stack";
import { stackExport } from "../ui/stackWorkflow";
import { buildCommand, type BuiltCommand } from "../test/builtCommand";
import { pageGenerate } from "../test/pageGenerate";
import { helpText, parseCommand } from "./options";
import { fileLine, makeFiles } from "./patterns";

// The command as people run it: built by its own Vite configuration into a temporary
// folder, so a stale dist/ never passes for it, and run by Node.

let built: BuiltCommand;

beforeAll(() => {
  built = buildCommand("pipe");
}, 60_000);

afterAll(() => {
  built?.remove();
});

function run(...args: string[]) {
  const result = spawnSync(process.execPath, [built.command, ...args], {
    encoding: "utf8",
  });
  return { code: result.status, stdout: result.stdout, stderr: result.stderr };
}

let folders = 0;
const freshFolder = () => join(built.folder, `out${++folders}`);

/**
 * Runs the command with `args` (ending in "--out" and `out`) and expects a line for each
 * file and, in `out`, the files the app saves for `seeds` at `swing` and `bpm`.
 */
function expectAppFiles(
  args: string[],
  out: string,
  { seeds, swing, bpm }: { seeds: number[]; swing: number; bpm: number },
): void {
  const parsed = parseCommand(args);
  if (parsed.kind !== "run") throw new Error("the arguments do not parse");
  const { code, stdout, stderr } = run(...args);
  expect([code, stderr]).toEqual([0, ""]);
  const files = makeFiles(parsed.options);
  expect(stdout).toBe(files.map((file) => `${fileLine(file)}\n`).join(""));
  expect(readdirSync(out).sort()).toEqual(
    files.map((file) => file.fileName).sort(),
  );
  for (const [i, seed] of seeds.entries()) {
    const pattern = pageGenerate(parsed.options, seed);
    const app = stackExport(swingStack(stackOf(pattern), swing), "stack", bpm);
    expect(files[i].fileName).toBe(app?.fileName);
    expect(new Uint8Array(readFileSync(join(out, files[i].fileName)))).toEqual(
      app?.bytes,
    );
  }
}

describe("lumeno-generate", () => {
  it("writes the files the app makes for the same seeds, and a line for each", () => {
    const out = join(freshFolder(), "made", "here");
    expectAppFiles(
      [
        "--part=acid",
        "--key",
        "C",
        "--scale",
        "phryg",
        "--bars",
        "2",
        "--bpm",
        "128",
        "--swing",
        "50",
        "--seed",
        "42",
        "--count",
        "3",
        "--out",
        out,
      ],
      out,
      { seeds: [42, 43, 44], swing: 0.5, bpm: 128 },
    );
  });

  it("writes the files of the Shape options it is given", () => {
    const out = freshFolder();
    expectAppFiles(
      [
        "--part",
        "stabs",
        "--density",
        "90",
        "--complexity=20",
        "--register",
        "-1",
        "--gate",
        "100",
        "--accent",
        "0",
        "--seed",
        "5",
        "--count",
        "2",
        "--out",
        out,
      ],
      out,
      { seeds: [5, 6], swing: 0, bpm: 142 },
    );
  });

  it("prints the help and exits with 0", () => {
    expect(run("--help")).toEqual({ code: 0, stdout: helpText(), stderr: "" });
  });

  it.each<[string[], string]>([
    [
      ["--part", "pad"],
      '--part must be one of lead, acid, arp, bass, offbass, rumble, reese, chords, stabs, drums (got "pad")',
    ],
    [["--bars", "3"], '--bars must be one of 2, 4, 8, 16 (got "3")'],
    [
      ["--seed", "-1"],
      '--seed must be a whole number from 0 to 4294967295 (got "-1")',
    ],
    [
      ["--density", "150"],
      '--density must be a number from 0 to 100 (percent) (got "150")',
    ],
    [
      ["--register=-3"],
      '--register must be a whole number from -2 to 2 (octaves) (got "-3")',
    ],
    [["--count"], "--count needs a value"],
    [["--colour", "red"], "unknown option --colour"],
    [["extra"], 'unexpected argument "extra"'],
  ])(
    "refuses %j on stderr with exit code 2, writing nothing",
    (args, message) => {
      const out = freshFolder();
      expect(run(...args, "--out", out)).toEqual({
        code: 2,
        stdout: "",
        stderr: `lumeno-generate: ${message}\nTry "lumeno-generate --help".\n`,
      });
      expect(existsSync(out)).toBe(false);
    },
  );

  it("leaves no part-written file behind when a file cannot be put in place", () => {
    const out = freshFolder();
    // A folder by the file's name makes the final rename fail after the write.
    mkdirSync(join(out, "Lumeno_A_lead_#188_A_142bpm.mid"), {
      recursive: true,
    });
    const { code, stdout, stderr } = run(
      "--seed",
      "0",
      "--bars",
      "2",
      "--out",
      out,
    );
    expect([code, stdout]).toEqual([1, ""]);
    expect(stderr).toMatch(/^lumeno-generate: cannot write to .+: /);
    expect(readdirSync(out)).toEqual(["Lumeno_A_lead_#188_A_142bpm.mid"]);
  });

  it("exits with 1 when the folder is a file", () => {
    const out = freshFolder();
    writeFileSync(out, "not a folder");
    const { code, stderr } = run("--out", out);
    expect(code).toBe(1);
    expect(stderr).toMatch(/^lumeno-generate: cannot write to /);
  });
});
