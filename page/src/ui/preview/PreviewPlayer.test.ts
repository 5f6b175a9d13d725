import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../../music/notes";
import {
  FakeAudioContext,
  FakeGain,
  fakeContextFactory,
  type FakeNode,
  type FakeParam,
  type FakeSource,
} from "../../test/fakeAudio";
import { patches } from "./patches";
import { PreviewPlayer } from "./PreviewPlayer";

const note = (p: number, s: number, d = 1, v = 127): Note => ({ p, s, d, v });

function setup() {
  const factory = fakeContextFactory();
  const player = new PreviewPlayer(factory.create);
  const ctx = () => factory.contexts[0];
  return { player, factory, ctx };
}

/** Plays recorded by the patch stand-in, as [frequency, time, duration, velocity]. */
function spyOnPatch(id: keyof typeof patches) {
  return vi.spyOn(patches[id], "play").mockImplementation(() => undefined);
}

/** Lets the audio clock and the player's timer run together to `until`, a tick at a time. */
function runUntil(ctx: FakeAudioContext, until: number) {
  while (ctx.currentTime < until - 1e-9) {
    ctx.currentTime = Math.round((ctx.currentTime + 0.1) * 10) / 10;
    vi.advanceTimersByTime(100);
  }
}

function kickOscillators(ctx: FakeAudioContext): FakeSource[] {
  return ctx
    .sources()
    .filter((s) => s.frequency.events.some((e) => e.value === 170));
}

function duckGain(ctx: FakeAudioContext): FakeParam {
  // The duck gain is the gain that the tone filter feeds.
  const tone = ctx.nodes.find((n) => n.kind === "biquad");
  const duck = tone?.outputs[0];
  if (!(duck instanceof FakeGain)) throw new Error("no duck gain");
  return duck.gain;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("PreviewPlayer before any play", () => {
  it("is stopped, has no position and makes no audio context for knob changes", () => {
    const { player, factory } = setup();
    expect(player.playing).toBe(false);
    expect(player.position()).toBeNull();
    player.setKnobs({ volume: 0.3, reverb: 1 });
    expect(factory.contexts).toHaveLength(0);
    expect(player.knobs).toEqual({
      volume: 0.3,
      filter: 1,
      reso: 0,
      reverb: 1,
    });
  });
});

describe("PreviewPlayer.play", () => {
  it("makes one context, asks it to resume and plays the notes with the auto sound of the part", () => {
    const { player, factory, ctx } = setup();
    const play = spyOnPatch("acid");
    player.play([note(69, 0, 1, 127), note(60, 1, 0.5, 64)], 120, 2, "acid");
    expect(factory.contexts).toHaveLength(1);
    expect(ctx().resumed).toBe(1);
    expect(player.playing).toBe(true);
    runUntil(ctx(), 0.3);
    expect(play.mock.calls.map((c) => c.slice(1))).toEqual([
      [440, 0.06, 0.5, 1],
      [expect.closeTo(261.63, 2), 0.56, 0.25, 64 / 127],
    ]);
    expect(player.patchReverb).toBe(0.15);
    player.play([note(69, 0)], 120, 2, "acid");
    expect(factory.contexts).toHaveLength(1);
    expect(ctx().resumed).toBe(2);
  });

  it("feeds voices into the tone filter and the kick past it, into the master", () => {
    const { player, ctx } = setup();
    const play = spyOnPatch("supersaw");
    player.play([note(60, 0)], 120, 2, "lead", { kick: true });
    const voice = play.mock.calls[0][0];
    const voiceOut = voice.out as unknown as FakeGain;
    expect(voiceOut).toBeInstanceOf(FakeGain);
    expect(voiceOut.outputs).toEqual([player.tone]);
    const [kick] = kickOscillators(ctx());
    const kickGain = kick.outputs[0];
    expect(kickGain).toBeInstanceOf(FakeGain);
    expect((kickGain as FakeGain).outputs[0]).toBe(player.master);
  });

  it("cuts a voice loose once all of its sources have ended, and a kick once it has", () => {
    const { player, ctx } = setup();
    player.play([note(60, 0)], 120, 2, "lead", { sound: "pad", kick: true });
    const c = ctx();
    const [kick] = kickOscillators(c);
    const kickGain = kick.outputs[0] as FakeGain;
    kick.end();
    expect(kickGain.disconnected).toBe(true);
    // The pad's voice: four saws and an LFO, all feeding one voice output.
    const voiceSources = c
      .sources()
      .filter((s) => !kickOscillators(c).includes(s));
    expect(voiceSources).toHaveLength(5);
    const tone = player.tone as unknown as FakeNode;
    const voiceOut = c.nodes.find(
      (n) => n instanceof FakeGain && n.outputs[0] === tone,
    ) as FakeGain;
    for (const source of voiceSources.slice(0, 4)) source.end();
    expect(voiceOut.disconnected).toBe(false);
    voiceSources[4].end();
    expect(voiceOut.disconnected).toBe(true);
  });

  it("schedules 8 kicks per 2-bar pass and ducks to 0.3 for the duck time at each", () => {
    const { player, ctx } = setup();
    spyOnPatch("supersaw");
    player.play([note(60, 0)], 120, 2, "lead", { kick: true });
    runUntil(ctx(), 3.7);
    expect(kickOscillators(ctx()).map((k) => k.startedAt)).toEqual(
      [0, 1, 2, 3, 4, 5, 6, 7].map((b) => expect.closeTo(0.06 + b * 0.5, 9)),
    );
    const duck = duckGain(ctx()).events;
    expect(duck).toHaveLength(16);
    expect(duck[0]).toEqual({
      method: "setValueAtTime",
      value: 0.3,
      time: 0.06,
    });
    expect(duck[1]).toEqual({
      method: "linearRampToValueAtTime",
      value: 1,
      time: expect.closeTo(0.31, 9),
    });
  });

  it.each([
    ["a drum pattern", "drums", []],
    [
      "a drum layer beside it",
      "lead",
      [{ notes: [note(42, 0)], bars: 2, part: "drums" }],
    ],
  ] as const)(
    "adds no separate kick with %s, and plays drums with the kit whatever the sound",
    (_case, part, others) => {
      const { player, ctx } = setup();
      const kit = spyOnPatch("kit");
      spyOnPatch("supersaw");
      player.play(
        [note(42, 0)],
        120,
        2,
        part,
        { sound: "supersaw", kick: true },
        0,
        others,
      );
      expect(kickOscillators(ctx())).toHaveLength(0);
      expect(kit).toHaveBeenCalled();
    },
  );

  it("schedules no kick and leaves the duck gain at 1 with the kick off", () => {
    const { player, ctx } = setup();
    spyOnPatch("supersaw");
    player.play([note(60, 0)], 120, 2, "lead", { kick: false });
    expect(kickOscillators(ctx())).toHaveLength(0);
    expect(duckGain(ctx()).events).toEqual([]);
    expect(duckGain(ctx()).value).toBe(1);
  });

  it("counts a missing kick as off and a missing sound as auto", () => {
    const { player, ctx } = setup();
    const play = spyOnPatch("pluck");
    player.play([note(60, 0)], 120, 2, "arp");
    expect(play).toHaveBeenCalledTimes(1);
    expect(kickOscillators(ctx())).toHaveLength(0);
  });

  it("builds the chain from the knobs given with the settings", () => {
    const { player } = setup();
    spyOnPatch("pad");
    player.play([note(60, 0)], 120, 2, "lead", {
      sound: "pad",
      volume: 0.5,
      filter: 0,
      reso: 1,
      reverb: 1,
    });
    expect(player.knobs).toEqual({
      volume: 0.5,
      filter: 0,
      reso: 1,
      reverb: 1,
    });
    expect(player.master?.gain.value).toBe(0.5);
    expect(player.tone?.frequency.value).toBe(120);
    expect(player.tone?.Q.value).toBeCloseTo(16.7, 12);
    // The pad's factor 0.5 times reverbAmount(1) = 4.
    expect(player.send?.gain.value).toBe(2);
  });

  it("starts a 4-bar loop at beat 6 60 ms from now and reads just under 6 at once", () => {
    const { player, ctx } = setup();
    const play = spyOnPatch("supersaw");
    player.play(
      [note(60, 0), note(62, 5.8), note(64, 5.9), note(65, 6)],
      120,
      4,
      "lead",
      {},
      6,
    );
    const c = ctx();
    expect(play.mock.calls.map((call) => call[2])).toEqual([
      expect.closeTo(0.01, 9),
      expect.closeTo(0.06, 9),
    ]);
    const position = player.position() as number;
    expect(position).toBeLessThan(6);
    expect(position).toBeCloseTo(5.88, 9);
    c.currentTime = 1.06;
    expect(player.position()).toBeCloseTo(8, 9);
  });

  it("creates each voice on the tick that brings it within 0.3 s, and after a stall drops the notes that went by", () => {
    const { player, ctx } = setup();
    const play = spyOnPatch("supersaw");
    player.play([note(60, 0), note(62, 4)], 120, 2, "lead");
    const c = ctx();
    const times = () => play.mock.calls.map((call) => call[2]);
    expect(times()).toEqual([0.06]);
    c.currentTime = 1.7;
    vi.advanceTimersByTime(100);
    expect(times()).toEqual([0.06]);
    c.currentTime = 1.8;
    vi.advanceTimersByTime(100);
    expect(times()).toEqual([0.06, expect.closeTo(2.06, 9)]);
    // A stall of three passes: the notes whose time went by are dropped, and the
    // loop plays on in its grid.
    c.currentTime = 15.5;
    vi.advanceTimersByTime(100);
    expect(times()).toHaveLength(2);
    runUntil(c, 16.1);
    expect(times()).toEqual([
      0.06,
      expect.closeTo(2.06, 9),
      expect.closeTo(16.06, 9),
    ]);
  });
});

describe("PreviewPlayer.play with other layers", () => {
  it("plays each layer with its part's sound, looping the shorter ones over the longest, and one kick", () => {
    const { player, ctx } = setup();
    const lead = spyOnPatch("supersaw");
    const arp = spyOnPatch("pluck");
    const bass = spyOnPatch("rumble");
    player.play(
      [note(60, 0)],
      120,
      2,
      "lead",
      { sound: "auto", kick: true },
      0,
      [
        { notes: [note(69, 1)], bars: 4, part: "arp" },
        { notes: [note(45, 0.5)], bars: 2, part: "bass" },
      ],
    );
    expect(player.loopBeats).toBe(16);
    runUntil(ctx(), 7.5);
    const times = (spy: typeof lead) =>
      spy.mock.calls.map((c) => c[2] as number);
    expect(times(lead)).toEqual([0.06, expect.closeTo(4.06, 9)]);
    expect(times(arp)).toEqual([expect.closeTo(0.56, 9)]);
    expect(times(bass)).toEqual([0.31, expect.closeTo(4.31, 9)]);
    expect(kickOscillators(ctx())).toHaveLength(16);
    expect(player.patchReverb).toBeCloseTo(
      (patches.supersaw.reverb + patches.pluck.reverb + patches.rumble.reverb) /
        3,
      9,
    );
    // Each layer feeds the tone filter through a gain of 1 / √3.
    for (const spy of [lead, arp, bass]) {
      const voiceOut = spy.mock.calls[0][0].out as unknown as FakeGain;
      const layerGain = voiceOut.outputs[0] as FakeGain;
      expect(layerGain.gain.value).toBeCloseTo(1 / Math.sqrt(3), 9);
      expect(layerGain.outputs).toEqual([player.tone]);
    }
  });

  it("gives the chosen sound to the first layer only", () => {
    const { player } = setup();
    const pad = spyOnPatch("pad");
    const pluck = spyOnPatch("pluck");
    player.play([note(60, 0)], 120, 2, "lead", { sound: "pad" }, 0, [
      { notes: [note(60, 0)], bars: 2, part: "arp" },
    ]);
    expect(pad).toHaveBeenCalledTimes(1);
    expect(pluck).toHaveBeenCalledTimes(1);
  });
});

describe("PreviewPlayer.stop", () => {
  it("fades the master, disconnects it 150 ms later and stops every source, ignoring refusals", () => {
    const { player, ctx } = setup();
    player.play([note(60, 0), note(64, 1)], 120, 2, "lead", { kick: true });
    const c = ctx();
    runUntil(c, 0.3);
    const master = player.master as unknown as FakeGain;
    const sources = [...player.sources] as unknown as FakeSource[];
    expect(sources).toHaveLength(16);
    sources[0].refuseStop = true;
    c.currentTime = 1;
    player.stop();
    expect(player.playing).toBe(false);
    expect(player.position()).toBeNull();
    expect(master.gain.events.at(-1)).toEqual({
      method: "setTargetAtTime",
      value: 0,
      time: 1,
      timeConstant: 0.012,
    });
    expect(master.disconnected).toBe(false);
    vi.advanceTimersByTime(150);
    expect(master.disconnected).toBe(true);
    expect(sources.slice(1).every((s) => s.stoppedAt === 1.05)).toBe(true);
    expect(player.sources.size).toBe(0);
    expect([player.master, player.tone, player.send]).toEqual([
      null,
      null,
      null,
    ]);
    // Nothing more is created once stopped.
    const made = c.nodes.length;
    runUntil(c, 3);
    expect(c.nodes).toHaveLength(made);
    // The context stays for the next play.
    player.play([note(60, 0)], 120, 2, "lead");
    expect(player.ctx).toBe(c);
  });

  it("forgets sources that have ended", () => {
    const { player } = setup();
    player.play([note(60, 0)], 120, 2, "acid");
    const sources = [...player.sources] as unknown as FakeSource[];
    const before = player.sources.size;
    sources[0].end();
    expect(player.sources.size).toBe(before - 1);
  });
});

describe("PreviewPlayer.setKnobs while playing", () => {
  it("glides master, cutoff, Q and send to the new values", () => {
    const { player, ctx } = setup();
    player.play([note(60, 0)], 120, 2, "lead", { sound: "supersaw" });
    ctx().currentTime = 2;
    player.setKnobs({ volume: 0.4, filter: 0.5, reso: 0.5, reverb: 0.75 });
    const master = player.master as unknown as FakeGain;
    expect(master.gain.events.at(-1)).toEqual({
      method: "setTargetAtTime",
      value: 0.4,
      time: 2,
      timeConstant: 0.02,
    });
    const tone = player.tone as unknown as {
      frequency: FakeParam;
      Q: FakeParam;
    };
    expect(tone.frequency.events.at(-1)?.value).toBeCloseTo(1549.19, 2);
    expect(tone.Q.events.at(-1)?.value).toBeCloseTo(8.7, 12);
    const send = player.send as unknown as FakeGain;
    expect(send.gain.events.at(-1)).toEqual({
      method: "setTargetAtTime",
      value: 0.35 * 2.5,
      time: 2,
      timeConstant: 0.03,
    });
  });

  it("only records values after stop, for the next play", () => {
    const { player } = setup();
    player.play([note(60, 0)], 120, 2, "lead");
    player.stop();
    player.setKnobs({ volume: 0.2 });
    expect(player.knobs.volume).toBe(0.2);
    player.play([note(60, 0)], 120, 2, "lead");
    expect(player.master?.gain.value).toBe(0.2);
  });
});
