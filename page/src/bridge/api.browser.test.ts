// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  aiOutsidePluginError,
  api,
  browserHostInfo,
  browserLiveState,
  devStateKey,
  libraryOutsidePluginError,
} from "./api";
import { nativeAvailable } from "./native";

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("api in an ordinary browser", () => {
  it("runs without the native side", () => {
    expect(nativeAvailable).toBe(false);
  });

  it("keeps the document in local storage", async () => {
    expect(await api.getUiState()).toBe("");
    await api.setUiState('{"v":1}');
    expect(localStorage.getItem("lumeno_plugin_dev_state")).toBe('{"v":1}');
    expect(devStateKey).toBe("lumeno_plugin_dev_state");
    expect(await api.getUiState()).toBe('{"v":1}');
  });

  it("reads nothing when storage is switched off", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    await expect(api.setUiState("x")).resolves.toBeUndefined();
    expect(await api.getUiState()).toBe("");
  });

  it("reports a stopped host without tempo", async () => {
    expect(await api.getHostInfo()).toEqual({
      bpm: 0,
      playing: false,
      version: "dev",
      format: "Browser",
      midiFolder: "",
    });
    expect(await api.getHostInfo()).not.toBe(browserHostInfo);
  });

  it("reports live input off, nothing held and nothing sounding", async () => {
    expect(await api.getLiveState()).toEqual({
      mode: "off",
      transposition: 0,
      held: 0,
      latched: false,
      sounding: false,
    });
    expect(await api.getLiveState()).not.toBe(browserLiveState);
  });

  it("has no API keys and no AI", async () => {
    expect(await api.setApiKey("anthropic", "sk")).toBe(false);
    expect(await api.hasApiKey("openai")).toBe(false);
    expect(await api.aiRequest("openai", "/v1/models")).toEqual({
      status: 0,
      body: "",
      error: "AI with your own key works inside the plugin only.",
    });
    expect(aiOutsidePluginError).toBe(
      "AI with your own key works inside the plugin only.",
    );
  });

  it("has no library, and says it works inside the plugin only", async () => {
    const error = "The library works inside the plugin only.";
    expect(libraryOutsidePluginError).toBe(error);
    expect(await api.libraryList()).toEqual({ folder: "", entries: [], error });
    expect(await api.libraryRead("a")).toEqual({ item: "", midi: null, error });
    expect(await api.librarySave("{}", Uint8Array.from([77]), "a")).toEqual({
      id: "",
      error,
    });
    expect(await api.libraryUpdate("a", { rating: 2 })).toEqual({ error });
    expect(await api.libraryDelete("a")).toEqual({ error });
    expect(await api.libraryReveal()).toBe(false);
    expect(await api.libraryDrag("a")).toBe(false);
  });

  it("opens addresses in a new browsing context", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await api.openUrl("https://example.invalid/keys");
    expect(open).toHaveBeenCalledWith(
      "https://example.invalid/keys",
      "_blank",
      "noopener",
    );
  });

  it.each(["saveMidi", "startDrag"] as const)(
    "%s offers the bytes as a download",
    async (operation) => {
      vi.useFakeTimers();
      const blobs: Blob[] = [];
      URL.createObjectURL = vi.fn(
        (blob: Blob) => (blobs.push(blob), "blob:midi"),
      );
      URL.revokeObjectURL = vi.fn();
      const clicked: { href: string; download: string; attached: boolean }[] =
        [];
      vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(
        function (this: HTMLAnchorElement) {
          clicked.push({
            href: this.href,
            download: this.download,
            attached: this.isConnected,
          });
        },
      );

      await api[operation](Uint8Array.from([1, 2, 3]), "Lumeno.mid");

      expect(blobs.map((b) => [b.type, b.size])).toEqual([["audio/midi", 3]]);
      expect(clicked).toEqual([
        { href: "blob:midi", download: "Lumeno.mid", attached: true },
      ]);
      expect(document.querySelectorAll("a")).toHaveLength(0);
      vi.advanceTimersByTime(1999);
      expect(URL.revokeObjectURL).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:midi");
    },
  );
});
