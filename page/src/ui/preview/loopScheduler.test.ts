import { afterEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../../music/notes";
import {
  FakeAudioContext,
  FakeGain,
  type FakeNode,
} from "../../test/fakeAudio";
import { buildLoop } from "./loopScheduler";
import type { LoopPlan } from "./loopPlan";
import { patches } from "./patches";
import { loopTiming } from "./schedule";

const note = (p: number, s: number, d = 1, v = 127): Note => ({ p, s, d, v });

const knobs = { volume: 0.8, filter: 1, reso: 0, reverb: 0.5 };

/** A loop of the plan's layers at 120 BPM started at 0 (beat 0 at 0.06 s), with the patches stubbed. */
function loop(plan: Partial<LoopPlan>, end?: number) {
  const ctx = new FakeAudioContext();
  const play = vi
    .spyOn(patches.supersaw, "play")
    .mockImplementation(() => undefined);
  const full: LoopPlan = {
    loopBars: 2,
    layers: [{ notes: [], sound: "supersaw" }],
    kick: false,
    ...plan,
  };
  const graph = buildLoop(
    ctx as unknown as BaseAudioContext,
    full,
    loopTiming(0, 120, full.loopBars, 0),
    knobs,
    () => {},
    end,
  );
  const started = () => play.mock.calls.map((call) => call[2]);
  const kicks = () =>
    ctx
      .sources()
      .filter((s) => s.frequency.events.some((e) => e.value === 170))
      .map((s) => s.startedAt);
  return { ctx, graph, started, kicks };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("loopScheduler", () => {
  it("creates each voice on the tick that brings its start within 0.3 s, not before", () => {
    const { graph, started } = loop({
      layers: [
        { notes: [note(60, 0), note(62, 1), note(64, 2)], sound: "supersaw" },
      ],
    });
    const times: number[][] = [];
    for (const now of [0, 0.1, 0.3, 0.8]) {
      graph.tick(now);
      times.push(started());
    }
    expect(times).toEqual([[0.06], [0.06], [0.06, 0.56], [0.06, 0.56, 1.06]]);
  });

  it("after a stall drops the notes that went by and plays on in the loop's grid", () => {
    const { graph, started } = loop({
      layers: [
        { notes: [note(60, 0), note(62, 1), note(64, 2)], sound: "supersaw" },
      ],
    });
    graph.tick(0);
    graph.tick(4.9);
    expect(started()).toEqual([0.06, expect.closeTo(5.06, 9)]);
  });

  it("puts a kick on every beat into the master and ducks the synthesizer at each", () => {
    const { ctx, graph, kicks } = loop({ kick: true });
    for (let tick = 0; tick < 38; tick++) graph.tick(tick / 10);
    expect(kicks()).toEqual(
      [0, 1, 2, 3, 4, 5, 6, 7].map((b) => expect.closeTo(0.06 + b * 0.5, 9)),
    );
    const kickGain = ctx.sources()[0].outputs[0] as FakeGain;
    expect(kickGain.outputs).toEqual([graph.chain.master]);
    const duck = (graph.chain.duck as unknown as FakeGain).gain.events;
    expect(duck).toHaveLength(16);
    expect(duck.slice(0, 2)).toEqual([
      { method: "setValueAtTime", value: 0.3, time: 0.06 },
      {
        method: "linearRampToValueAtTime",
        value: 1,
        time: expect.closeTo(0.31, 9),
      },
    ]);
  });

  it("starts nothing at or after the loop's end", () => {
    const { graph, started, kicks } = loop(
      {
        kick: true,
        layers: [{ notes: [note(60, 0), note(62, 7.5)], sound: "supersaw" }],
      },
      4.06,
    );
    for (let tick = 0; tick < 60; tick++) graph.tick(tick / 10);
    expect(started()).toEqual([0.06, expect.closeTo(3.81, 9)]);
    expect(kicks()).toHaveLength(8);
  });

  it("leaves no voice connected once its sources have ended, even a drum note off the kit's lanes", () => {
    // A stored drum pattern may hold any pitch; the kit plays only its eight lanes.
    const ctx = new FakeAudioContext();
    const graph = buildLoop(
      ctx as unknown as BaseAudioContext,
      {
        loopBars: 2,
        layers: [{ notes: [note(36, 0), note(60, 1)], sound: "kit" }],
        kick: false,
      },
      loopTiming(0, 120, 2, 0),
      knobs,
      () => {},
    );
    for (let tick = 0; tick < 70; tick++) graph.tick(tick / 10);
    for (const source of ctx.sources()) source.end();
    const voiceOuts = ctx.nodes.filter(
      (node) =>
        node instanceof FakeGain &&
        node.outputs[0] === (graph.chain.tone as unknown as FakeNode),
    );
    // Two kicks and two silent notes in two passes: four voices, all cut loose.
    expect(voiceOuts).toHaveLength(4);
    expect(voiceOuts.map((node) => node.disconnected)).toEqual([
      true,
      true,
      true,
      true,
    ]);
  });
});
