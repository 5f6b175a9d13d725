import { ensureBuilt } from "./build";

/** Builds the page first when dist/index.html is missing or older than its sources. */
export default function setup(): void {
  ensureBuilt();
}
