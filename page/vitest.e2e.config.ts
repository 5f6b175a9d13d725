import { defineConfig } from "vitest/config";

// The browser tests: the built page in headless Chromium. Kept out of `npm test`,
// which stays fast and needs no browser; `npm run test:e2e` runs these.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.test.ts"],
    globalSetup: ["e2e/globalSetup.ts"],
    environment: "node",
    // One Chromium at a time: the files share the machine with native builds.
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
