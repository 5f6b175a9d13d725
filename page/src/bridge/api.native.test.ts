import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeJuce } from "../test/fakeJuce";

let juce: ReturnType<typeof fakeJuce>;

async function loadApi() {
  vi.resetModules();
  juce = fakeJuce(["getUiState"]);
  globalThis.__JUCE__ = juce.global;
  return (await import("./api")).api;
}

function lastCall() {
  const { payload } = juce.emitted[juce.emitted.length - 1];
  return payload as { name: string; params: unknown[]; resultId: number };
}

beforeEach(() => {
  vi.restoreAllMocks();
});

afterEach(() => {
  delete globalThis.__JUCE__;
});

describe("api inside the plug-in", () => {
  it.each<
    [
      string,
      (api: Awaited<ReturnType<typeof loadApi>>) => Promise<unknown>,
      string,
      unknown[],
      unknown,
      unknown,
    ]
  >([
    [
      "getUiState",
      (api) => api.getUiState(),
      "getUiState",
      [],
      '{"v":1}',
      '{"v":1}',
    ],
    [
      "getUiState without text",
      (api) => api.getUiState(),
      "getUiState",
      [],
      null,
      "",
    ],
    [
      "setUiState",
      (api) => api.setUiState("{}"),
      "setUiState",
      ["{}"],
      true,
      undefined,
    ],
    [
      "getHostInfo",
      (api) => api.getHostInfo(),
      "getHostInfo",
      [],
      {
        bpm: 128,
        playing: true,
        version: "1.0.0",
        format: "VST3",
        midiFolder: "/m",
      },
      {
        bpm: 128,
        playing: true,
        version: "1.0.0",
        format: "VST3",
        midiFolder: "/m",
      },
    ],
    [
      "getHostInfo with missing members",
      (api) => api.getHostInfo(),
      "getHostInfo",
      [],
      { bpm: "fast" },
      { bpm: 0, playing: false, version: "", format: "", midiFolder: "" },
    ],
    [
      "startDrag",
      (api) => api.startDrag(Uint8Array.from([77, 84, 104]), "a.mid"),
      "startDrag",
      ["TVRo", "a.mid"],
      true,
      undefined,
    ],
    [
      "saveMidi",
      (api) => api.saveMidi(Uint8Array.from([77]), "b.mid"),
      "saveMidi",
      ["TQ==", "b.mid"],
      true,
      undefined,
    ],
    [
      "openUrl",
      (api) => api.openUrl("https://example.invalid/"),
      "openUrl",
      ["https://example.invalid/"],
      null,
      undefined,
    ],
    [
      "setApiKey",
      (api) => api.setApiKey("openai", "sk-1"),
      "setApiKey",
      ["openai", "sk-1"],
      true,
      true,
    ],
    [
      "setApiKey refused",
      (api) => api.setApiKey("openai", ""),
      "setApiKey",
      ["openai", ""],
      "yes",
      false,
    ],
    [
      "hasApiKey",
      (api) => api.hasApiKey("anthropic"),
      "hasApiKey",
      ["anthropic"],
      true,
      true,
    ],
    [
      "aiRequest",
      (api) => api.aiRequest("anthropic", "/v1/messages", "{}"),
      "aiRequest",
      ["anthropic", "/v1/messages", "{}"],
      { status: 200, body: "ok", error: "" },
      { status: 200, body: "ok", error: "" },
    ],
    [
      "aiRequest without a body",
      (api) => api.aiRequest("openai", "/v1/models"),
      "aiRequest",
      ["openai", "/v1/models", ""],
      { status: 0, error: "No connection." },
      { status: 0, body: "", error: "No connection." },
    ],
  ])(
    "%s calls the native function and reads its answer",
    async (_, run, name, params, answer, expected) => {
      const api = await loadApi();
      const result = run(api);
      expect(lastCall()).toEqual({ name, params, resultId: 1 });
      juce.complete(1, answer);
      expect(await result).toEqual(expected);
    },
  );

  it("does not touch local storage", async () => {
    const api = await loadApi();
    const getItem = vi.fn();
    vi.stubGlobal("localStorage", { getItem, setItem: getItem });
    const stored = api.getUiState();
    void api.setUiState("x");
    juce.complete(1, "");
    expect(await stored).toBe("");
    expect(getItem).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });
});
