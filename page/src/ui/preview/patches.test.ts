import { describe, expect, it } from "vitest";
import {
  FakeAudioContext,
  FakeFilter,
  FakeGain,
  FakeNode,
  FakeParam,
  fakeVoice,
  type FakeSource,
} from "../../test/fakeAudio";
import { constant } from "../../test/random";
import {
  driveCurve,
  makeDrive,
  makeEnvelope,
  makeLfo,
  makePluckEnvelope,
  makeUnison,
  playKick,
  reverbImpulse,
} from "./blocks";
import { patches } from "./patches";

/** Every node from which `target` can be reached by connections. */
function feeds(ctx: FakeAudioContext, target: FakeNode): Set<FakeNode> {
  const reached = new Set<FakeNode>();
  let grew = true;
  while (grew) {
    grew = false;
    for (const node of ctx.nodes) {
      if (reached.has(node)) continue;
      if (
        node.outputs.some((o) => o === target || reached.has(o as FakeNode))
      ) {
        reached.add(node);
        grew = true;
      }
    }
  }
  return reached;
}

describe("building blocks", () => {
  it("makeEnvelope rises to the peak over the attack and releases from the note's end", () => {
    const { v } = fakeVoice();
    const env = makeEnvelope(v, 1, 0.5, 0.3, 0.01, 0.3) as unknown as FakeGain;
    expect(env.gain.events).toEqual([
      { method: "setValueAtTime", value: 0, time: 1 },
      { method: "linearRampToValueAtTime", value: 0.3, time: 1.01 },
      {
        method: "setTargetAtTime",
        value: 0,
        time: 1.5,
        timeConstant: expect.closeTo(0.1, 12),
      },
    ]);
    const short = makeEnvelope(
      v,
      1,
      0.1,
      0.3,
      0.35,
      0.6,
    ) as unknown as FakeGain;
    expect(short.gain.events[2].time).toBe(1.35);
  });

  it("makePluckEnvelope strikes in 3 ms, decays, and is damped at the note's end", () => {
    const { v } = fakeVoice();
    const env = makePluckEnvelope(
      v,
      2,
      0.005,
      0.7,
      0.25,
    ) as unknown as FakeGain;
    expect(env.gain.events).toEqual([
      { method: "setValueAtTime", value: 0, time: 2 },
      { method: "linearRampToValueAtTime", value: 0.7, time: 2.003 },
      {
        method: "setTargetAtTime",
        value: 0,
        time: 2.003,
        timeConstant: 0.25 / 3,
      },
      { method: "setTargetAtTime", value: 0, time: 2.01, timeConstant: 0.02 },
    ]);
  });

  it("makeUnison sums detuned oscillators at 1 / √n and tracks each", () => {
    const { v, ctx, out, tracked } = fakeVoice();
    const oscs = makeUnison(v, "sawtooth", 220, 0, 1, [-9, 0, 9, 12], v.out);
    expect(oscs).toHaveLength(4);
    expect(tracked).toHaveLength(4);
    expect(tracked.map((o) => o.detune.value)).toEqual([-9, 0, 9, 12]);
    expect(tracked.every((o) => o.type === "sawtooth")).toBe(true);
    const mix = ctx.nodes.find((n) => n.outputs.includes(out)) as FakeGain;
    expect(mix.gain.value).toBe(0.5);
  });

  it("makeUnison connects a lone oscillator straight to the destination", () => {
    const { v, ctx, out, tracked } = fakeVoice();
    makeUnison(v, "sawtooth", 220, 0, 1, [0], v.out);
    expect(tracked).toHaveLength(1);
    expect(tracked[0].outputs).toEqual([out]);
    expect(ctx.nodes.filter((n) => n instanceof FakeGain)).toEqual([]);
  });

  it("makeDrive shares one tanh curve per context", () => {
    const curve = driveCurve();
    expect(curve).toHaveLength(1024);
    expect(curve[0]).toBeCloseTo(Math.tanh(-3), 6);
    expect(curve[1023]).toBeCloseTo(Math.tanh(3), 6);
    const { v } = fakeVoice();
    const a = makeDrive(v) as unknown as { curve: unknown; oversample: string };
    const b = makeDrive(v) as unknown as { curve: unknown };
    expect(a.curve).toBe(b.curve);
    expect(a.oversample).toBe("2x");
  });

  it("makeLfo swings its targets by ± depth, once per render quantum", () => {
    const { v, ctx } = fakeVoice();
    const filter = ctx.createBiquadFilter();
    makeLfo(v, 0.4, 300, 0, 2, [filter.frequency as unknown as AudioParam]);
    const depth = ctx.nodes.find((n) =>
      n.outputs.includes(filter.frequency),
    ) as FakeGain;
    expect(depth.gain.value).toBe(300);
    expect(filter.frequency.automationRate).toBe("k-rate");
  });

  it("playKick falls from 170 to 48 Hz and runs 0.6 s", () => {
    const { ctx, tracked } = fakeVoice();
    const dest = new FakeNode("master", ctx);
    playKick(
      ctx as unknown as BaseAudioContext,
      dest as unknown as AudioNode,
      3,
      (s) => void tracked.push(s as unknown as FakeSource),
    );
    const [osc] = tracked;
    expect(osc.frequency.events).toEqual([
      { method: "setValueAtTime", value: 170, time: 3 },
      { method: "exponentialRampToValueAtTime", value: 48, time: 3.09 },
    ]);
    expect([osc.startedAt, osc.stoppedAt]).toEqual([3, 3.6]);
    const env = osc.outputs[0] as FakeGain;
    expect(env.outputs).toEqual([dest]);
    expect(env.gain.events.map((e) => [e.value, e.time])).toEqual([
      [0, 3],
      [0.7, 3.002],
      [0, 3.03],
    ]);
  });

  it("reverbImpulse is 2.2 s of stereo noise fading as (1 − t)³, made once per context", () => {
    const ctx = new FakeAudioContext();
    const base = ctx as unknown as BaseAudioContext;
    const impulse = reverbImpulse(base, constant(1));
    expect(impulse.numberOfChannels).toBe(2);
    expect(impulse.length).toBe(Math.floor(8000 * 2.2));
    const left = impulse.getChannelData(0);
    expect(left[0]).toBe(1);
    expect(left[impulse.length / 2]).toBeCloseTo(0.125, 3);
    expect(reverbImpulse(base)).toBe(impulse);
  });
});

describe("patches", () => {
  const expected = {
    supersaw: { reverb: 0.35, oscillators: 7, tail: 0.4, lfos: 0 },
    hoover: { reverb: 0.3, oscillators: 5, tail: 0.4, lfos: 1 },
    acid: { reverb: 0.15, oscillators: 1, tail: 0.2, lfos: 0 },
    pluck: { reverb: 0.3, oscillators: 2, tail: 0.2, lfos: 0 },
    stab: { reverb: 0.4, oscillators: 3, tail: 0.2, lfos: 0 },
    pad: { reverb: 0.5, oscillators: 5, tail: 1, lfos: 1 },
    rumble: { reverb: 0.12, oscillators: 2, tail: 0.2, lfos: 0 },
    reese: { reverb: 0.08, oscillators: 4, tail: 0.2, lfos: 1 },
  } as const;

  it.each(Object.entries(expected))(
    "%s: reverb factor, oscillators running to note end plus tail, all feeding out",
    (id, { reverb, oscillators, tail, lfos }) => {
      const patch = patches[id as keyof typeof patches];
      expect(patch.reverb).toBe(reverb);
      const { v, ctx, out, tracked } = fakeVoice();
      patch.play(v, 220, 1, 0.5, 0.9);
      expect(tracked).toHaveLength(oscillators);
      for (const osc of tracked) {
        expect(osc.startedAt).toBe(1);
        expect(osc.stoppedAt).toBeCloseTo(1.5 + tail, 12);
      }
      // Every oscillator sounds through the envelope into out, except LFOs,
      // which only move parameters.
      const reaching = feeds(ctx, out);
      const isLfo = (o: FakeSource) =>
        o.outputs.every(
          (g) =>
            g instanceof FakeGain &&
            g.outputs.every((t) => t instanceof FakeParam),
        );
      for (const osc of tracked)
        expect(reaching.has(osc) || isLfo(osc)).toBe(true);
      expect(tracked.filter(isLfo)).toHaveLength(lfos);
    },
  );

  it("swoops every hoover saw up from 0.6 of its pitch within 90 ms", () => {
    const { v, tracked } = fakeVoice();
    patches.hoover.play(v, 440, 0, 1, 1);
    const saws = tracked.filter((o) => o.type === "sawtooth");
    expect(saws).toHaveLength(4);
    const ramps = saws.map((o) =>
      o.frequency.events
        .filter((e) => e.method !== "cancelScheduledValues")
        .slice(-2),
    );
    expect(ramps.map((r) => [r[0].value, r[1].value, r[1].time])).toEqual([
      [264, 440, 0.09],
      [264, 440, 0.09],
      [264, 440, 0.09],
      [132, 220, 0.09],
    ]);
  });

  it("accents the acid line above velocity 0.8 with more resonance and a slower sweep", () => {
    const filterOf = (velocity: number) => {
      const { v, ctx } = fakeVoice();
      patches.acid.play(v, 110, 0, 0.25, velocity);
      return ctx.nodes.find((n) => n instanceof FakeFilter) as FakeFilter;
    };
    const accented = filterOf(0.9);
    expect(accented.Q.value).toBe(18);
    expect(accented.frequency.events).toEqual([
      { method: "setValueAtTime", value: 350 + 3200 * 0.9, time: 0 },
      {
        method: "setTargetAtTime",
        value: 220,
        time: 0.005,
        timeConstant: 0.13,
      },
    ]);
    const plain = filterOf(0.8);
    expect(plain.Q.value).toBe(13);
    expect(plain.frequency.events[1].timeConstant).toBe(0.07);
  });
});
