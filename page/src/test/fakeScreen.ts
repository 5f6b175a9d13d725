import { vi } from "vitest";
import { api, type HostInfo } from "../bridge/api";
import type { PreviewControls } from "../ui/App";

// Stand-ins for the main screen's collaborators: a bridge whose document store and
// host answers tests set, and a preview player that only records.

/** What the browser fallback reports as its host. */
export const browserHost: HostInfo = {
  bpm: 0,
  playing: false,
  version: "dev",
  format: "Browser",
  midiFolder: "",
};

/** A bridge that answers getUiState with `stored` and getHostInfo with its `host`, recording saves and file hand-offs. */
export function fakeBridge(stored: string, host: HostInfo = browserHost) {
  const bridge = {
    ...api,
    host,
    getUiState: vi.fn(async () => stored),
    setUiState: vi.fn(async (_text: string) => undefined),
    getHostInfo: vi.fn(async () => bridge.host),
    saveMidi: vi.fn(async (_bytes: Uint8Array, _name: string) => undefined),
    startDrag: vi.fn(async (_bytes: Uint8Array, _name: string) => undefined),
  };
  return bridge;
}

/** A player that records its calls; `at` is the position it reports while playing. */
export function fakePlayer() {
  const player = {
    playing: false,
    at: 0,
    play: vi.fn<PreviewControls["play"]>(() => void (player.playing = true)),
    stop: vi.fn<PreviewControls["stop"]>(() => void (player.playing = false)),
    position: vi.fn(() => (player.playing ? player.at : null)),
    setKnobs: vi.fn<PreviewControls["setKnobs"]>(),
  };
  return player;
}
