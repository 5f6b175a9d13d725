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
      "getLiveState",
      (api) => api.getLiveState(),
      "getLiveState",
      [],
      {
        mode: "transpose",
        transposition: -5,
        held: 1,
        latched: false,
        sounding: false,
      },
      {
        mode: "transpose",
        transposition: -5,
        held: 1,
        latched: false,
        sounding: false,
      },
    ],
    [
      "getLiveState in Trigger, latched and sounding",
      (api) => api.getLiveState(),
      "getLiveState",
      [],
      {
        mode: "trigger",
        transposition: 7,
        held: 0,
        latched: true,
        sounding: true,
      },
      {
        mode: "trigger",
        transposition: 7,
        held: 0,
        latched: true,
        sounding: true,
      },
    ],
    [
      "getLiveState with members of the wrong kind",
      (api) => api.getLiveState(),
      "getLiveState",
      [],
      {
        mode: "Trigger",
        transposition: "+2",
        held: null,
        latched: 1,
        sounding: "true",
      },
      {
        mode: "off",
        transposition: 0,
        held: 0,
        latched: false,
        sounding: false,
      },
    ],
    [
      "getLiveState without an answer",
      (api) => api.getLiveState(),
      "getLiveState",
      [],
      null,
      {
        mode: "off",
        transposition: 0,
        held: 0,
        latched: false,
        sounding: false,
      },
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
    [
      "libraryList",
      (api) => api.libraryList(),
      "libraryList",
      [],
      {
        folder: "/m/Library",
        entries: [
          { id: "a", state: "midi", name: "a.mid" },
          { id: "b", state: "midi" },
        ],
        error: "",
      },
      {
        folder: "/m/Library",
        entries: [{ id: "a", state: "midi", name: "a.mid" }],
        error: "",
      },
    ],
    [
      "libraryRead",
      (api) => api.libraryRead("a"),
      "libraryRead",
      ["a"],
      { item: "{}", midi: "TQ==", error: "" },
      { item: "{}", midi: Uint8Array.from([77]), error: "" },
    ],
    [
      "librarySave",
      (api) => api.librarySave("{}", Uint8Array.from([77, 84, 104]), "Acid"),
      "librarySave",
      ["{}", "TVRo", "Acid"],
      { id: "Acid2", error: "" },
      { id: "Acid2", error: "" },
    ],
    [
      "libraryUpdate",
      (api) => api.libraryUpdate("a", { tags: ["dark"], rating: 3 }),
      "libraryUpdate",
      ["a", { tags: ["dark"], rating: 3 }],
      { error: "That item is no longer in the library." },
      { error: "That item is no longer in the library." },
    ],
    [
      "libraryDelete",
      (api) => api.libraryDelete("a"),
      "libraryDelete",
      ["a"],
      { error: "" },
      { error: "" },
    ],
    [
      "libraryReveal",
      (api) => api.libraryReveal(),
      "libraryReveal",
      [],
      true,
      true,
    ],
    [
      "libraryDrag refused",
      (api) => api.libraryDrag("a"),
      "libraryDrag",
      ["a"],
      "yes",
      false,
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
