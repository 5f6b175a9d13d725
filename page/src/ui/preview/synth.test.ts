import { describe, expect, it } from "vitest";
import {
  FakeFilter,
  FakeGain,
  FakeParam,
  fakeVoice,
  type FakeNode,
} from "../../test/fakeAudio";
import { synthPatch, type SynthSettings } from "./synth";

const base: SynthSettings = {
  reverb: 0.2,
  tail: 0.3,
  peak: 0.5,
  attack: 0.01,
  release: 0.1,
  detunes: [-10, 10],
  cutoff: 1000,
  q: 2,
};

function play(settings: SynthSettings, velocity = 0.5) {
  const voice = fakeVoice();
  synthPatch(settings).play(voice.v, 200, 1, 0.5, velocity);
  const filter = voice.ctx.nodes.find(
    (n) => n instanceof FakeFilter,
  ) as FakeFilter;
  const env = voice.ctx.nodes.find((n) => n.outputs.includes(voice.out));
  return { ...voice, filter, env: env as FakeGain };
}

// The kinds of the nodes from `node` along first outputs to `end`.
function path(node: FakeNode, end: FakeNode): string[] {
  const kinds: string[] = [];
  for (let at = node; at !== end; at = at.outputs[0] as FakeNode)
    kinds.push(at instanceof FakeGain ? `gain ${at.gain.value}` : at.kind);
  return kinds;
}

describe("synthPatch", () => {
  it("keeps the reverb factor and runs every saw from the start to the note's end plus the tail", () => {
    expect(synthPatch(base).reverb).toBe(0.2);
    const { tracked } = play(base);
    expect(tracked.map((o) => [o.type, o.detune.value])).toEqual([
      ["sawtooth", -10],
      ["sawtooth", 10],
    ]);
    for (const osc of tracked)
      expect([osc.startedAt, osc.stoppedAt]).toEqual([1, 1.8]);
  });

  it.each([
    ["the filter alone", {}, ["biquad"]],
    ["a drive", { drive: true }, ["biquad", "waveshaper"]],
    [
      "a drive and a level",
      { drive: true, level: 0.35 },
      ["biquad", "waveshaper", "gain 0.35"],
    ],
  ] as const)("feeds the envelope through %s", (_name, extra, kinds) => {
    const { filter, env } = play({ ...base, ...extra });
    expect(path(filter, env)).toEqual(kinds);
  });

  it("puts a sine sub at the note's pitch straight into the envelope", () => {
    const { tracked, env } = play({ ...base, sub: true });
    const sine = tracked.find((o) => o.type === "sine");
    expect(sine?.frequency.events[0].value).toBe(200);
    expect(sine?.outputs).toEqual([env]);
  });

  it("plays the lower saws an octave below", () => {
    const { tracked } = play({
      ...base,
      detunes: [0],
      lower: [0],
    });
    expect(tracked.map((o) => o.frequency.events[0].value)).toEqual([200, 100]);
  });

  it("scales the envelope's peak by velocity, and a pluck envelope strikes and decays", () => {
    expect(play(base, 0.5).env.gain.events[1].value).toBe(0.25);
    const pluck = play(
      {
        reverb: 0.2,
        tail: 0.3,
        peak: 0.5,
        decay: 0.3,
        detunes: [0],
        cutoff: 1000,
        q: 2,
      },
      0.5,
    );
    expect(pluck.env.gain.events.map((e) => e.method)).toEqual([
      "setValueAtTime",
      "linearRampToValueAtTime",
      "setTargetAtTime",
      "setTargetAtTime",
    ]);
    expect(pluck.env.gain.events[2].timeConstant).toBeCloseTo(0.1, 12);
  });

  it("sweeps the cutoff from the note's start, after the delay if one is set", () => {
    const sweep = { to: 300, time: 0.05 };
    expect(play({ ...base, sweep }).filter.frequency.events).toEqual([
      { method: "setValueAtTime", value: 1000, time: 1 },
      { method: "setTargetAtTime", value: 300, time: 1, timeConstant: 0.05 },
    ]);
    const delayed = play({
      ...base,
      sweep: { ...sweep, delay: 0.01 },
    });
    expect(delayed.filter.frequency.events[1].time).toBe(1.01);
  });

  it("with velocity to the filter, opens the cutoff instead of scaling the peak", () => {
    const { filter, env } = play(
      {
        ...base,
        velocityToFilter: { cutoff: 2000, accentQ: 9, accentTime: 0.2 },
      },
      0.5,
    );
    expect(filter.frequency.value).toBe(2000);
    expect(filter.Q.value).toBe(2);
    expect(env.gain.events[1].value).toBe(0.5);
  });

  it.each([
    [
      "detune",
      (p: ReturnType<typeof play>) =>
        p.tracked.filter((o) => o.type === "sawtooth").map((o) => o.detune),
    ],
    ["cutoff", (p: ReturnType<typeof play>) => [p.filter.frequency]],
  ] as const)("swings the %s with its LFO", (target, targets) => {
    const played = play({ ...base, lfo: { rate: 2, depth: 7, target } });
    const lfo = played.tracked.find((o) => o.type === "sine");
    const depth = lfo?.outputs[0] as FakeGain;
    expect(depth.gain.value).toBe(7);
    expect(depth.outputs).toEqual(targets(played));
    expect(depth.outputs.every((t) => t instanceof FakeParam)).toBe(true);
  });
});
