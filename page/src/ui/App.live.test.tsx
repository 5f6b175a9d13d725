// @vitest-environment jsdom
import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { HostInfo, LiveState } from "../bridge/api";
import { defaultSettings, serializeUiState } from "../state/document";
import type { LiveSettings } from "../state/live";
import {
  browserHost,
  fakeBridge,
  fakeClockPerTest,
  flush,
  lastSaved,
  renderScreen,
  wait,
} from "../test/fakeScreen";
import { hostPollMs } from "./workflow";

// The Live input card inside the plug-in: each control writes settings.live, a stored
// document's live settings show in it, and the header shows what the processor reports
// of the MIDI coming in.

let bridge: ReturnType<typeof fakeBridge>;

const plugin: HostInfo = {
  ...browserHost,
  format: "VST3",
  version: "1.0.0",
};

async function mount(options: { stored?: string; native?: boolean } = {}) {
  const { native = true } = options;
  ({ bridge } = renderScreen({
    stored: options.stored,
    host: native ? plugin : browserHost,
    native,
    seed: 3,
  }));
  await flush();
}

/** Lets the processor report `state` at the next poll. */
async function report(state: Partial<LiveState>) {
  bridge.live = { ...idle, ...state };
  await wait(hostPollMs);
}

const control = (label: string) =>
  screen.getByLabelText(label) as HTMLSelectElement & HTMLInputElement;
const choose = (label: string, value: string) =>
  fireEvent.change(control(label), { target: { value } });
const optionTexts = (label: string) =>
  [...control(label).querySelectorAll("option")].map((o) => o.textContent);
const indicator = () => screen.queryByTestId("live-indicator");

const off: LiveSettings = {
  mode: "off",
  through: false,
  channel: 0,
  quantise: "beat",
  latch: false,
};

const idle: LiveState = {
  mode: "off",
  transposition: 0,
  held: 0,
  latched: false,
  sounding: false,
};

fakeClockPerTest();

describe("the Live input card", () => {
  it("is a card of its own with the labelled controls at their defaults", async () => {
    await mount();
    const card = screen.getByRole("group", { name: "Live input" });
    expect(card.className).toBe("card");
    expect(card.closest(".controls")).not.toBeNull();
    expect(optionTexts("Mode")).toEqual(["Off", "Transpose", "Trigger"]);
    expect(optionTexts("Input channel")).toEqual([
      "Any",
      ...Array.from({ length: 16 }, (_, i) => String(i + 1)),
    ]);
    expect(optionTexts("Trigger quantise")).toEqual([
      "Off",
      "1/16",
      "Beat",
      "Bar",
    ]);
    expect([
      control("Mode").value,
      control("Input channel").value,
      control("Trigger quantise").value,
      control("Through").checked,
      control("Latch").checked,
    ]).toEqual(["off", "0", "beat", false, false]);
  });

  it("explains the modes and Latch in tooltips", async () => {
    await mount();
    const titles = [...control("Mode").querySelectorAll("option")].map(
      (o) => o.title,
    );
    expect(titles.slice(1)).toEqual([
      "The lowest held key transposes every non-drum layer from middle C",
      "Layers play only while a key is held, restarting from the pattern's start",
    ]);
    choose("Mode", "trigger");
    expect(control("Mode").title).toBe(
      "Layers play only while a key is held, restarting from the pattern's start",
    );
    expect(screen.getByText("Latch").title).toBe(
      "Keys keep their effect after release; in Trigger the next key stops",
    );
  });

  it("is not shown outside the plug-in, where no MIDI comes in", async () => {
    await mount({ native: false });
    expect(screen.queryByRole("group", { name: "Live input" })).toBeNull();
    expect(bridge.getLiveState).not.toHaveBeenCalled();
  });

  it.each<[string, () => void, Partial<LiveSettings>]>([
    [
      "Mode Transpose",
      () => choose("Mode", "transpose"),
      { mode: "transpose" },
    ],
    ["Mode Trigger", () => choose("Mode", "trigger"), { mode: "trigger" }],
    ["Input channel 16", () => choose("Input channel", "16"), { channel: 16 }],
    ["Through", () => fireEvent.click(control("Through")), { through: true }],
    ["Latch", () => fireEvent.click(control("Latch")), { latch: true }],
  ])("writes %s into settings.live", async (_, act, change) => {
    await mount();
    act();
    expect((await lastSaved(bridge)).settings.live).toEqual({
      ...off,
      ...change,
    });
  });

  it("writes Trigger quantise once Trigger mode lets it act, and keeps every member", async () => {
    await mount();
    choose("Mode", "trigger");
    choose("Trigger quantise", "1/16");
    fireEvent.click(control("Latch"));
    choose("Input channel", "3");
    expect((await lastSaved(bridge)).settings.live).toEqual({
      mode: "trigger",
      through: false,
      channel: 3,
      quantise: "1/16",
      latch: true,
    });
  });

  it.each([
    ["off", true],
    ["transpose", true],
    ["trigger", false],
  ])("with mode %s disables Trigger quantise: %s", async (mode, disabled) => {
    await mount();
    choose("Mode", mode);
    expect(control("Trigger quantise").disabled).toBe(disabled);
  });

  it("shows a stored document's live settings", async () => {
    const live: LiveSettings = {
      mode: "trigger",
      through: true,
      channel: 5,
      quantise: "bar",
      latch: true,
    };
    await mount({
      stored: serializeUiState({ ...defaultSettings, live }, null, true),
    });
    expect([
      control("Mode").value,
      control("Input channel").value,
      control("Trigger quantise").value,
      control("Through").checked,
      control("Latch").checked,
    ]).toEqual(["trigger", "5", "bar", true, true]);
    expect(control("Trigger quantise").disabled).toBe(false);
  });

  it("leaves the undo history alone", async () => {
    await mount();
    fireEvent.click(screen.getByRole("button", { name: "Generate" }));
    const before = (await lastSaved(bridge)).stack;
    choose("Mode", "transpose");
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    const after = await lastSaved(bridge);
    expect(after.settings.live.mode).toBe("transpose");
    expect(after.stack).not.toEqual(before);
    expect(after.stack.layers).toEqual([]);
  });
});

describe("the live indicator", () => {
  it("follows the processor's answers from poll to poll", async () => {
    await mount();
    expect(bridge.getLiveState).toHaveBeenCalled();
    expect(indicator()).toBeNull();

    const steps: [Partial<LiveState>, string | null][] = [
      [{ mode: "transpose" }, "Live: Transpose 0"],
      [
        { mode: "transpose", transposition: 2, held: 1 },
        "Live: Transpose +2 · 1 held",
      ],
      [
        { mode: "transpose", transposition: 2, latched: true },
        "Live: Transpose +2 · latched",
      ],
      [
        { mode: "trigger", sounding: true, held: 2 },
        "Live: Trigger ▶ · 2 held",
      ],
      [{ mode: "trigger" }, "Live: Trigger ■"],
      [{ mode: "off", held: 1 }, null],
    ];
    for (const [state, text] of steps) {
      await report(state);
      expect(indicator()?.textContent ?? null).toBe(text);
    }
  });

  it("sits in the header as a polite live region beside the host line", async () => {
    await mount();
    await report({ mode: "transpose", transposition: -5 });
    const shown = indicator();
    expect(shown?.closest("header")).not.toBeNull();
    expect(shown?.getAttribute("aria-live")).toBe("polite");
    expect(shown?.textContent).toBe("Live: Transpose \u22125");
    expect(document.querySelector("header span")?.textContent).toBe(
      "VST3 · v1.0.0",
    );
  });

  it("asks at once and then every second, like the host", async () => {
    await mount();
    const first = bridge.getLiveState.mock.calls.length;
    expect(first).toBeGreaterThanOrEqual(1);
    await wait(3 * hostPollMs);
    expect(bridge.getLiveState.mock.calls.length).toBe(first + 3);
  });
});
