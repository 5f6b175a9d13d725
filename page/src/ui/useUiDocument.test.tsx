// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { StrictMode, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  defaultSettings,
  serializeUiState,
  type Settings,
  type UiDocument,
} from "../state/document";
import type { EditorEvent } from "../bridge/api";
import { useUiDocument } from "./useUiDocument";

function fakeStore(startClosed = false) {
  const editorState = { closed: startClosed, reopens: 0 };
  let answer: (text: string) => void = () => {};
  const saved: string[] = [];
  const store = {
    getUiState: vi.fn(
      () => new Promise<string>((resolve) => (answer = resolve)),
    ),
    setUiState: vi.fn(async (text: string) => void saved.push(text)),
    editorState: () => ({ ...editorState }),
    onEditorEvent: (event: EditorEvent, handler: () => void) => {
      const listener = { event, handler };
      listeners.push(listener);
      return () => void listeners.splice(listeners.indexOf(listener), 1);
    },
  };
  const listeners: { event: EditorEvent; handler: () => void }[] = [];
  return {
    store,
    saved,
    answer: (text: string) => act(async () => answer(text)),
    /** The editor's event, as the plug-in sends it to a page it keeps. */
    editor: (event: EditorEvent) =>
      act(() => {
        editorState.closed = event === "editorClosed";
        if (event === "editorReopened") editorState.reopens += 1;
        for (const l of listeners) if (l.event === event) l.handler();
      }),
  };
}

// A screen that holds the document state the way the main screen does.
function mount(
  store: ReturnType<typeof fakeStore>["store"],
  readBefore = false,
) {
  const screen: { loaded?: boolean; setSettings?: (s: Settings) => void } = {};
  function Screen() {
    const [settings, setSettings] = useState<Settings>(defaultSettings);
    const [pattern, setPattern] = useState<UiDocument["pattern"]>(null);
    const [midiOut, setMidiOut] = useState(true);
    screen.setSettings = setSettings;
    screen.loaded = useUiDocument(
      { settings, pattern, midiOut },
      (document) => {
        setSettings(document.settings);
        setPattern(document.pattern);
        setMidiOut(document.midiOut);
      },
      store,
      readBefore,
    );
    return null;
  }
  render(
    <StrictMode>
      <Screen />
    </StrictMode>,
  );
  return screen;
}

const wait = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("useUiDocument", () => {
  it("asks once, saves nothing before the answer and the default document 150 ms after an empty one", async () => {
    const { store, saved, answer } = fakeStore();
    const screen = mount(store);
    await wait(1000);
    expect(store.getUiState).toHaveBeenCalledTimes(1);
    expect(screen.loaded).toBe(false);
    expect(saved).toEqual([]);

    await answer("");
    expect(screen.loaded).toBe(true);
    await wait(149);
    expect(saved).toEqual([]);
    await wait(1);
    expect(saved).toEqual([serializeUiState(defaultSettings, null, true)]);
  });

  it("applies a stored document and writes it back in normalised form", async () => {
    const { store, saved, answer } = fakeStore();
    mount(store);
    await answer(
      JSON.stringify({
        v: 1,
        settings: { bars: 8, sound: "acid", extra: 1 },
        midiOut: false,
      }),
    );
    await wait(150);
    expect(saved).toHaveLength(1);
    const written = JSON.parse(saved[0]);
    expect(written.settings.bars).toBe(8);
    expect(written.settings.preview.sound).toBe("acid");
    expect(Object.keys(written.settings).slice(-2)).toEqual(["sound", "extra"]);
    expect(written.midiOut).toBe(false);
  });

  it("saves once, 150 ms after the last of several quick changes", async () => {
    const { store, saved, answer } = fakeStore();
    const screen = mount(store);
    await answer("");
    await wait(150);
    saved.length = 0;

    act(() => screen.setSettings!({ ...defaultSettings, bpm: 120 }));
    await wait(100);
    act(() => screen.setSettings!({ ...defaultSettings, bpm: 125 }));
    await wait(149);
    expect(saved).toEqual([]);
    await wait(1);
    expect(saved.map((text) => JSON.parse(text).settings.bpm)).toEqual([125]);
  });

  it.each([
    [
      "replaced by a usable stored document",
      JSON.stringify({ v: 1, settings: { bpm: 90 } }),
      90,
    ],
    ["kept when the stored document is unusable", '{"v":2}', 175],
  ])("leaves a change made before the answer %s", async (_, stored, bpm) => {
    const { store, saved, answer } = fakeStore();
    const screen = mount(store);
    act(() => screen.setSettings!({ ...defaultSettings, bpm: 175 }));
    await wait(500);
    expect(saved).toEqual([]);
    await answer(stored);
    await wait(150);
    expect(saved.map((text) => JSON.parse(text).settings.bpm)).toEqual([bpm]);
  });

  it.each([
    [
      "applies a document the host restored meanwhile",
      JSON.stringify({ v: 1, settings: { bpm: 90 } }),
      90,
    ],
    ["saves its own state again over an empty one", "", 125],
  ])(
    "kept while its editor is closed, saves the change still waiting at once and nothing more, then %s when reopened",
    async (_, storedMeanwhile, bpm) => {
      const { store, saved, answer, editor } = fakeStore();
      const screen = mount(store);
      await answer("");
      await wait(150);
      saved.length = 0;

      // A change made 20 ms before the close would otherwise wait 130 ms more and be lost.
      act(() => screen.setSettings!({ ...defaultSettings, bpm: 125 }));
      await wait(20);
      await editor("editorClosed");
      expect(saved.map((text) => JSON.parse(text).settings.bpm)).toEqual([125]);
      saved.length = 0;
      await wait(1000);
      expect(saved).toEqual([]);

      await editor("editorReopened");
      expect(store.getUiState).toHaveBeenCalledTimes(2);
      await answer(storedMeanwhile);
      await wait(149);
      expect(saved).toEqual([]);
      await wait(1);
      expect(saved.map((text) => JSON.parse(text).settings.bpm)).toEqual([bpm]);
    },
  );

  it.each([
    [
      "hidden",
      () => {
        Object.defineProperty(document, "visibilityState", {
          configurable: true,
          get: () => "hidden",
        });
        document.dispatchEvent(new Event("visibilitychange"));
      },
    ],
    ["left", () => window.dispatchEvent(new Event("pagehide"))],
  ])(
    "saves the change still waiting at once when the page is %s, and once only",
    async (_, leave) => {
      const { store, saved, answer } = fakeStore();
      const screen = mount(store);
      await answer("");
      await wait(150);
      saved.length = 0;
      act(() => screen.setSettings!({ ...defaultSettings, bpm: 131 }));
      await wait(10);
      try {
        act(leave);
        expect(saved.map((text) => JSON.parse(text).settings.bpm)).toEqual([
          131,
        ]);
        await wait(1000);
        expect(saved).toHaveLength(1);
      } finally {
        Reflect.deleteProperty(document, "visibilityState");
      }
    },
  );

  it("with the document read before the first render, asks for nothing and saves 150 ms after", async () => {
    const { store, saved } = fakeStore();
    const screen = mount(store, true);
    expect(screen.loaded).toBe(true);
    await wait(149);
    expect(saved).toEqual([]);
    await wait(1);
    expect(saved).toHaveLength(1);
    expect(store.getUiState).not.toHaveBeenCalled();
  });

  it("mounted while its editor is already closed, saves nothing until it is reopened", async () => {
    const { store, saved, answer, editor } = fakeStore(true);
    mount(store);
    await answer("");
    await wait(1000);
    expect(saved).toEqual([]);
    await editor("editorReopened");
    await answer("");
    await wait(150);
    expect(saved).toHaveLength(1);
  });

  it("reads again when the editor was closed and reopened between its first render and its effects", async () => {
    const { store, saved, answer } = fakeStore();
    let calls = 0;
    // As at the first render (strict mode draws twice), then after a close and a
    // reopen that no listener heard.
    store.editorState = () => ({ closed: false, reopens: calls++ < 2 ? 0 : 1 });
    mount(store, true);
    expect(store.getUiState).toHaveBeenCalled();
    await answer(JSON.stringify({ v: 1, settings: { bpm: 90 } }));
    await wait(150);
    expect(saved.map((text) => JSON.parse(text).settings.bpm)).toEqual([90]);
  });
});
