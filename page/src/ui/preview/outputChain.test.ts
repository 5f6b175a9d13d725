import { describe, expect, it } from "vitest";
import { FakeAudioContext, type FakeParam } from "../../test/fakeAudio";
import { buildOutputChain } from "./outputChain";

const knobs = { volume: 0.8, filter: 1, reso: 0, reverb: 0.5 };

describe("buildOutputChain", () => {
  it("wires voices → tone → duck → master → compressor → destination with the reverb from the duck gain", () => {
    const ctx = new FakeAudioContext();
    const chain = buildOutputChain(
      ctx as unknown as BaseAudioContext,
      knobs,
      0.3,
    ) as unknown as Record<string, { outputs: unknown[] }>;
    expect(chain.tone.outputs).toEqual([chain.duck]);
    expect(chain.duck.outputs).toEqual([chain.master, chain.send]);
    expect(chain.send.outputs).toEqual([chain.convolver]);
    expect(chain.convolver.outputs).toEqual([chain.master]);
    expect(chain.master.outputs).toEqual([chain.compressor]);
    expect(chain.compressor.outputs).toEqual([ctx.destination]);
    const compressor = chain.compressor as unknown as Record<string, FakeParam>;
    expect(
      ["threshold", "ratio", "attack", "release", "knee"].map(
        (k) => compressor[k].value,
      ),
    ).toEqual([-8, 8, 0.003, 0.15, 0]);
    expect((chain.send as unknown as { gain: FakeParam }).gain.value).toBe(0.3);
  });

  it("shares one compressor and one reverb impulse per context, connected to the speakers once", () => {
    const ctx = new FakeAudioContext();
    const [first, second] = [0.3, 0.5].map((reverb) =>
      buildOutputChain(ctx as unknown as BaseAudioContext, knobs, reverb),
    );
    expect(second.compressor).toBe(first.compressor);
    expect(second.convolver.buffer).toBe(first.convolver.buffer);
    expect(second.master).not.toBe(first.master);
    expect(ctx.nodes.filter((n) => n.kind === "compressor")).toHaveLength(1);
    const other = buildOutputChain(
      new FakeAudioContext() as unknown as BaseAudioContext,
      knobs,
      0.3,
    );
    expect(other.compressor).not.toBe(first.compressor);
  });
});
