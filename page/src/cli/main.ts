import { mkdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { commandName, helpText, parseCommand } from "./options";
import { fileLine, makeFiles } from "./patterns";

// lumeno-generate: the built-in generators on the command line. Run as
// `node page/dist/lumeno-generate.mjs --help`.

/** Writes the bytes under a temporary name beside the target, then renames it, so no reader ever sees half a file. */
function writeWhole(path: string, bytes: Uint8Array): void {
  const temporary = `${path}.${process.pid}.part`;
  try {
    writeFileSync(temporary, bytes, { flag: "wx" });
    renameSync(temporary, path);
  } finally {
    rmSync(temporary, { force: true });
  }
}

function main(args: readonly string[]): number {
  const command = parseCommand(args);
  if (command.kind === "help") {
    process.stdout.write(helpText());
    return 0;
  }
  if (command.kind === "error") {
    process.stderr.write(
      `${commandName}: ${command.message}\nTry "${commandName} --help".\n`,
    );
    return 2;
  }
  const { options } = command;
  const files = makeFiles(options);
  try {
    mkdirSync(options.out, { recursive: true });
    for (const file of files) {
      writeWhole(join(options.out, file.fileName), file.bytes);
      process.stdout.write(`${fileLine(file)}\n`);
    }
  } catch (failure) {
    const reason = failure instanceof Error ? failure.message : String(failure);
    process.stderr.write(
      `${commandName}: cannot write to ${options.out}: ${reason}\n`,
    );
    return 1;
  }
  return 0;
}

process.exitCode = main(process.argv.slice(2));
