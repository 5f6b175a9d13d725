// @vitest-environment jsdom
import { fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Api } from "../bridge/api";
import { readLibraryItem } from "../library/libraryItem";
import { fakeLibrary, type FakeFiles } from "../test/fakeLibrary";
import {
  fakeBridge,
  fakeClockPerTest,
  fakePlayer,
  flush,
  lastSaved,
  renderScreen,
} from "../test/fakeScreen";
import { libraryPattern, patternFiles } from "../test/libraryItems";
import { makeLibraryItem, libraryItemText } from "../library/libraryItem";
import { defaultShape } from "../music/shape";
import { addLayer, stackOf } from "../state/stack";

// The library on the main screen: Cmd/Ctrl+S, a load as one undo step, and an
// audition in place of the running preview.

let bridge: ReturnType<typeof fakeBridge>;
let player: ReturnType<typeof fakePlayer>;
let library: ReturnType<typeof fakeLibrary>;

const night = libraryPattern({ name: "Night acid", part: "acid", bars: 8 });
const bassLine = libraryPattern({ name: "Deep bass", part: "bass" });
const stackItem: FakeFiles = {
  item: libraryItemText(
    makeLibraryItem(
      { stack: { ...addLayer(stackOf(night), bassLine), selected: 1 } },
      {
        name: "Warehouse",
        tags: [],
        rating: 0,
        bpm: 130,
        swing: 0,
        shape: defaultShape,
        savedAt: "2026-12-02T00:00:00.000Z",
      },
    ),
  ),
  midi: Uint8Array.from([1]),
};

async function mount(native = true) {
  library = fakeLibrary({
    "Night acid": patternFiles(night, { savedAt: "2026-12-03T00:00:00.000Z" }),
    Warehouse: stackItem,
  });
  ({ bridge, player } = renderScreen({
    seed: 11,
    native,
    library: library as unknown as Partial<Api>,
  }));
  await flush();
}

const button = (name: string) => screen.getByRole("button", { name });
const patternName = () => document.querySelector(".meta b")?.textContent;
const layerParts = () =>
  [...document.querySelectorAll(".layers .layer-part")].map(
    (l) => l.textContent,
  );
const row = (name: string) =>
  screen
    .getAllByRole("listitem")
    .find((r) => r.querySelector("b")?.textContent === name) as HTMLElement;
const settle = async () => {
  for (let i = 0; i < 4; i++) await flush();
};

async function openLibrary() {
  fireEvent.click(button("Library"));
  await settle();
}

fakeClockPerTest();

describe("the library on the main screen", () => {
  it("saves the pattern on Cmd/Ctrl+S with the MIDI file Save .mid writes", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const name = patternName();
    fireEvent.keyDown(window, { key: "s", metaKey: true });
    const dialog = screen.getByRole("dialog", { name: "Library" });
    const field = within(dialog).getByRole("textbox", {
      name: "Name",
    }) as HTMLInputElement;
    expect(field.value).toBe(name);
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await settle();
    expect(screen.getByRole("status").textContent).toBe(
      `Saved "${name}" to the library.`,
    );
    fireEvent.click(button("Save .mid…"));
    const saved = library.files.get(name ?? "");
    expect(saved?.midi).toEqual(bridge.saveMidi.mock.calls[0][0]);
    const item = readLibraryItem(saved?.item ?? "");
    expect(
      "item" in item && item.item.kind === "pattern" && item.item.pattern,
    ).toEqual((await lastSaved(bridge)).pattern);
  });

  it("loads a pattern into the selected layer as one undo step", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const generated = patternName();
    await openLibrary();
    fireEvent.click(
      within(row("Night acid")).getByRole("button", { name: "Load" }),
    );
    await settle();
    expect(patternName()).toBe("Night acid");
    expect((document.getElementById("part") as HTMLSelectElement).value).toBe(
      "acid",
    );
    expect(screen.getByRole("status").textContent).toBe(
      'Loaded "Night acid" from the library. Undo brings back what was there.',
    );
    fireEvent.click(button("Undo"));
    expect(patternName()).toBe(generated);
    expect(layerParts()).toEqual(["Drop lead"]);
    fireEvent.click(button("Redo"));
    expect(patternName()).toBe("Night acid");
  });

  it("replaces the stack with a stack item, and Undo brings the old stack back", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    await openLibrary();
    fireEvent.click(
      within(row("Warehouse")).getByRole("button", { name: "Load" }),
    );
    await settle();
    expect(layerParts()).toEqual(["Acid line", "Rolling bass (16ths)"]);
    expect(patternName()).toBe("Deep bass");
    fireEvent.keyDown(window, { key: "z", ctrlKey: true });
    expect(layerParts()).toEqual(["Drop lead"]);
  });

  it("auditions a row in place of the running preview, leaving the page's pattern", async () => {
    await mount();
    fireEvent.click(button("Generate"));
    const generated = patternName();
    fireEvent.click(button("▶ Preview"));
    expect(player.play).toHaveBeenCalledTimes(1);
    await openLibrary();
    fireEvent.click(within(row("Night acid")).getByText("Night acid"));
    await settle();
    expect(player.stop).toHaveBeenCalled();
    const stopAt = player.stop.mock.invocationCallOrder.at(-1) ?? 0;
    expect(player.play).toHaveBeenCalledTimes(2);
    expect(player.play.mock.invocationCallOrder[1]).toBeGreaterThan(stopAt);
    const [notes, , bars, part] = player.play.mock.calls[1];
    expect([notes, bars, part]).toEqual([night.notes, 8, "acid"]);
    expect(patternName()).toBe(generated);
    fireEvent.click(
      within(screen.getByRole("dialog")).getByRole("button", {
        name: "■ Stop",
      }),
    );
    expect(player.playing).toBe(false);
  });

  it("opens on Ctrl+S outside the plug-in to say the library needs it", async () => {
    await mount(false);
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    expect(
      screen.getByRole("dialog", { name: "Library" }).textContent,
    ).toContain("The library works inside the plugin only.");
  });
});
