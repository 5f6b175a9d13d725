// Rewrites e2e/fixtures/preview-reference.json from the preview's current sound;
// see e2e/referenceLevels.ts.
import { runnerImport } from "vite";

const { module } = await runnerImport(
  new URL("./referenceLevels.ts", import.meta.url).pathname,
);
await module.main();
