// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseUiState } from "../state/document";
import { storedText } from "../test/documents";
import {
  fakeClockPerTest,
  flush,
  renderScreen,
  wait,
} from "../test/fakeScreen";
import "../test/jsdomSetup";

fakeClockPerTest();

describe("App on any stored document", () => {
  it("draws, previews, exports and saves without throwing", async () => {
    await fc.assert(
      fc.asyncProperty(storedText, fc.boolean(), async (text, native) => {
        // No error boundary here: a screen that throws while drawing leaves the
        // container empty, which the first expectation catches.
        const {
          bridge,
          player,
          view: { container },
        } = renderScreen({ stored: text, native, seed: 3 });
        try {
          await flush();
          expect(container.querySelector(".plugin")).not.toBeNull();

          const preview = screen.getByRole("button", { name: "▶ Preview" });
          if (!(preview as HTMLButtonElement).disabled) {
            fireEvent.click(preview);
            expect(player.play).toHaveBeenCalledTimes(1);
            const bpm = player.play.mock.calls[0][1];
            expect(Number.isFinite(bpm) && bpm > 0).toBe(true);
          }
          const save = screen.getByRole("button", { name: "Save .mid…" });
          if (!(save as HTMLButtonElement).disabled) fireEvent.click(save);

          await wait(150);
          expect(container.querySelector(".plugin")).not.toBeNull();
          const saves = bridge.setUiState.mock.calls;
          expect(saves.length).toBeGreaterThanOrEqual(1);
          const loaded = parseUiState(text);
          if (loaded !== null)
            expect(parseUiState(saves[saves.length - 1][0])).toEqual(loaded);
        } finally {
          cleanup();
        }
      }),
      { numRuns: 60 },
    );
    // Sixty full screens, stacks of up to six layers among them, on a machine shared
    // with native builds: the default 5 s is not enough there.
  }, 60_000);
});
