import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeJuce } from "../test/fakeJuce";
import type { JuceGlobal } from "./native";

// The presence flag and the completion handler are fixed when the module loads,
// so every test loads a fresh copy after setting up the global.
async function loadWith(global: JuceGlobal | undefined) {
  vi.resetModules();
  globalThis.__JUCE__ = global;
  return import("./native");
}

afterEach(() => {
  delete globalThis.__JUCE__;
});

describe("nativeAvailable", () => {
  it.each<[string, JuceGlobal | undefined, boolean]>([
    ["no global", undefined, false],
    ["no backend", { initialisationData: { __juce__functions: ["a"] } }, false],
    ["no function list", { backend: fakeJuce().global.backend }, false],
    ["an empty function list", fakeJuce([]).global, false],
    [
      "a function list that is not a list",
      fakeJuce("getUiState").global,
      false,
    ],
    ["a backend and functions", fakeJuce(["getUiState"]).global, true],
  ])("is %s → %s", async (_, global, expected) => {
    const native = await loadWith(global);
    expect(native.nativeAvailable).toBe(expected);
  });
});

describe("callNative", () => {
  it("numbers calls from 1 and emits name, params and resultId", async () => {
    const juce = fakeJuce();
    const { callNative } = await loadWith(juce.global);
    void callNative("getUiState");
    void callNative("setUiState", '{"v":1}');
    expect(juce.emitted).toEqual([
      {
        eventId: "__juce__invoke",
        payload: { name: "getUiState", params: [], resultId: 1 },
      },
      {
        eventId: "__juce__invoke",
        payload: { name: "setUiState", params: ['{"v":1}'], resultId: 2 },
      },
    ]);
    expect(Object.keys(juce.emitted[0].payload as object)).toEqual([
      "name",
      "params",
      "resultId",
    ]);
  });

  it("matches answers to calls by id, in any order", async () => {
    const juce = fakeJuce();
    const { callNative, pendingCalls } = await loadWith(juce.global);
    const first = callNative("hasApiKey", "anthropic");
    const second = callNative("hasApiKey", "openai");
    expect([...pendingCalls.keys()]).toEqual([1, 2]);
    juce.complete(2, false);
    juce.complete(1, true);
    expect(await Promise.all([first, second])).toEqual([true, false]);
    expect(pendingCalls.size).toBe(0);
  });

  it("ignores answers for ids that were already answered or never issued", async () => {
    const juce = fakeJuce();
    const { callNative, pendingCalls } = await loadWith(juce.global);
    const first = callNative("getUiState");
    void callNative("getHostInfo");
    juce.complete(1, "stored");
    juce.complete(1, "again");
    juce.complete(99, "stray");
    juce.complete("2", "wrong type");
    expect(await first).toBe("stored");
    expect([...pendingCalls.keys()]).toEqual([2]);
  });

  it("registers one completion handler, and none without the native side", async () => {
    const juce = fakeJuce();
    await loadWith(juce.global);
    expect([...juce.handlers.keys()]).toEqual(["__juce__complete"]);
    expect(juce.handlers.get("__juce__complete")).toHaveLength(1);

    const absent = fakeJuce([]);
    await loadWith(absent.global);
    expect(absent.handlers.size).toBe(0);
  });
});

describe("onNativeEvent", () => {
  it("calls the handler at each event until it is stopped", async () => {
    const juce = fakeJuce();
    const { onNativeEvent } = await loadWith(juce.global);
    const handler = vi.fn();
    const stop = onNativeEvent("editorReopened", handler);
    juce.emitNative("editorReopened");
    juce.emitNative("editorClosed");
    juce.emitNative("editorReopened");
    expect(handler).toHaveBeenCalledTimes(2);
    stop();
    juce.emitNative("editorReopened");
    expect(handler).toHaveBeenCalledTimes(2);
  });

  it("does nothing outside the plug-in", async () => {
    const { onNativeEvent } = await loadWith(undefined);
    expect(() => onNativeEvent("editorClosed", () => {})()).not.toThrow();
  });
});
