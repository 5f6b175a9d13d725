import { act, cleanup, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import {
  api,
  browserLiveState,
  type Api,
  type EditorEvent,
  type HostInfo,
  type LiveState,
} from "../bridge/api";
import type { UiDocument } from "../state/document";
import { App, type PreviewControls } from "../ui/App";
import { ErrorBoundary } from "../ui/ErrorBoundary";
import { saveDelayMs } from "../ui/useUiDocument";
import { canvasCalls } from "./jsdomSetup";
import { mulberry32 } from "./random";

// Stand-ins for the main screen's collaborators: a bridge whose document store and
// host answers tests set, and a preview player that only records; and the screen
// drawn with them on a fake clock.

/** What the browser fallback reports as its host. */
export const browserHost: HostInfo = {
  bpm: 0,
  playing: false,
  version: "dev",
  format: "Browser",
  midiFolder: "",
};

/**
 * A bridge that answers getUiState with `stored`, getHostInfo with its `host` and
 * getLiveState with its `live`, recording saves and file hand-offs.
 */
export function fakeBridge(
  stored: string,
  host: HostInfo = browserHost,
  library: Partial<Api> = {},
) {
  const bridge = {
    ...api,
    ...library,
    host,
    live: { ...browserLiveState } as LiveState,
    getUiState: vi.fn(async () => stored),
    setUiState: vi.fn(async (_text: string) => undefined),
    getHostInfo: vi.fn(async () => bridge.host),
    getLiveState: vi.fn(async () => bridge.live),
    saveMidi: vi.fn(async (_bytes: Uint8Array, _name: string) => undefined),
    startDrag: vi.fn(async (_bytes: Uint8Array, _name: string) => undefined),
    editorListeners: [] as { event: EditorEvent; handler: () => void }[],
    onEditorEvent(event: EditorEvent, handler: () => void) {
      const listener = { event, handler };
      bridge.editorListeners.push(listener);
      return () => {
        bridge.editorListeners = bridge.editorListeners.filter(
          (l) => l !== listener,
        );
      };
    },
    /** Sends the editor's event, as the plug-in does to a page it keeps loaded. */
    editorEvent(event: EditorEvent) {
      act(() => {
        for (const l of bridge.editorListeners)
          if (l.event === event) l.handler();
      });
    },
  };
  return bridge;
}

/** A player that records its calls; `at` is the position it reports while playing, for a restart as well. */
export function fakePlayer() {
  const player = {
    playing: false,
    at: 0,
    play: vi.fn<PreviewControls["play"]>(() => void (player.playing = true)),
    stop: vi.fn<PreviewControls["stop"]>(() => void (player.playing = false)),
    position: vi.fn(() => (player.playing ? player.at : null)),
    restartPosition: vi.fn(() => (player.playing ? player.at : null)),
    setKnobs: vi.fn<PreviewControls["setKnobs"]>(),
  };
  return player;
}

/** Lets pending answers of the fake bridge, and what they cause, happen. */
export const flush = () => act(async () => {});

/** Moves the fake clock on by `ms`. */
export const wait = (ms: number) =>
  act(async () => void vi.advanceTimersByTime(ms));

/** Runs each test of the file on a fake clock with an empty canvas record, and unmounts its screens after it. */
export function fakeClockPerTest(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    canvasCalls.length = 0;
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });
}

/** How the main screen is drawn: what the bridge answers, inside the plug-in or not, the random source's seed, and inside the error boundary or not. */
export interface ScreenOptions {
  stored?: string;
  host?: HostInfo;
  native?: boolean;
  seed: number;
  boundary?: boolean;
  /** Hand `stored` to the screen as read before its first render, as the page does. */
  readBefore?: boolean;
  /** Library functions in place of the browser's, which have no library. */
  library?: Partial<Api>;
}

/** Draws the main screen in strict mode, as the page does, with a fake bridge and player. */
export function renderScreen({
  stored = "",
  host = browserHost,
  native = false,
  seed,
  boundary = false,
  readBefore = false,
  library = {},
}: ScreenOptions) {
  const bridge = fakeBridge(stored, host, library);
  const player = fakePlayer();
  const app = (
    <App
      bridge={bridge as unknown as Api}
      native={native}
      player={player}
      random={mulberry32(seed)}
      stored={readBefore ? stored : undefined}
    />
  );
  const view = render(
    <StrictMode>
      {boundary ? <ErrorBoundary>{app}</ErrorBoundary> : app}
    </StrictMode>,
  );
  return { bridge, player, view };
}

/** The document the screen saved last, read once its save delay has passed. */
export async function lastSaved(
  bridge: ReturnType<typeof fakeBridge>,
): Promise<UiDocument> {
  await wait(saveDelayMs);
  const calls = bridge.setUiState.mock.calls;
  return JSON.parse(calls[calls.length - 1][0]) as UiDocument;
}
