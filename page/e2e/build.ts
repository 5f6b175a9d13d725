import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

/** The page's folder. */
export const pageDir = join(dirname(fileURLToPath(import.meta.url)), "..");

/** The built page the browser tests open. */
export const builtPage = join(pageDir, "dist", "index.html");

// The same inputs the native build watches: sources without tests, the shell and
// the build's own configuration.
function newestInput(): number {
  let newest = 0;
  const visit = (path: string) => {
    for (const entry of readdirSync(path, { withFileTypes: true })) {
      const full = join(path, entry.name);
      if (entry.isDirectory()) visit(full);
      else if (!/\.test\.tsx?$|\.bench\.ts$/.test(entry.name))
        newest = Math.max(newest, statSync(full).mtimeMs);
    }
  };
  visit(join(pageDir, "src"));
  for (const file of [
    "index.html",
    "package.json",
    "package-lock.json",
    "vite.config.ts",
    "tsconfig.json",
  ]) {
    const full = join(pageDir, file);
    if (existsSync(full)) newest = Math.max(newest, statSync(full).mtimeMs);
  }
  return newest;
}

/** Whether dist/index.html is missing or older than any of its inputs. */
export function buildIsStale(): boolean {
  return !existsSync(builtPage) || statSync(builtPage).mtimeMs < newestInput();
}

/** Builds the page unless dist/index.html is current. */
export function ensureBuilt(): void {
  if (!buildIsStale()) return;
  const env = { ...process.env };
  // Under a test runner NODE_ENV is "test", which would bundle React's development build.
  delete env.NODE_ENV;
  execFileSync("npm", ["run", "build", "--silent"], {
    cwd: pageDir,
    env,
    stdio: "inherit",
  });
}
