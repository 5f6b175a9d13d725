import { defineConfig } from "vite";

/**
 * lumeno-generate, the command-line generator: the page's own modules bundled into one
 * ES module for Node, dist/lumeno-generate.mjs. A build of its own beside the page's,
 * which stays one HTML file; it never empties dist/, where the page lies.
 */
export default defineConfig({
  publicDir: false,
  logLevel: "warn",
  build: {
    ssr: "src/cli/main.ts",
    target: "node20",
    outDir: "dist",
    emptyOutDir: false,
    rollupOptions: {
      output: { format: "es", entryFileNames: "lumeno-generate.mjs" },
    },
  },
});
