import type { Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { launchChromium, openOfflineRenderer, type Chromium } from "./browser";

/**
 * Starts Chromium with a page holding the offline renderer before a test file's tests
 * and closes it after them; returns the getter of that page.
 */
export function offlineRendererPerFile(): () => Page {
  let chromium: Chromium | undefined;
  let page: Page | undefined;
  beforeAll(async () => {
    chromium = await launchChromium();
    page = await openOfflineRenderer(chromium);
  });
  afterAll(async () => {
    await chromium?.close();
  });
  return () => {
    if (page === undefined)
      throw new Error("the offline renderer did not open");
    return page;
  };
}
