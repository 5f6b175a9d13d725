// A small stand-in for Web Audio: jsdom has none, and the preview's wiring and
// automation are easier to check on recorded calls than on rendered sound.
import type { VoiceContext } from "../ui/preview/blocks";

/** One recorded automation call on a parameter. */
export interface ParamEvent {
  method: string;
  value: number;
  time?: number;
  timeConstant?: number;
}

/** An audio parameter that records its automation. */
export class FakeParam {
  readonly events: ParamEvent[] = [];
  automationRate: AutomationRate = "a-rate";
  constructor(public value: number) {}
  setValueAtTime(value: number, time: number) {
    this.events.push({ method: "setValueAtTime", value, time });
    return this;
  }
  linearRampToValueAtTime(value: number, time: number) {
    this.events.push({ method: "linearRampToValueAtTime", value, time });
    return this;
  }
  exponentialRampToValueAtTime(value: number, time: number) {
    this.events.push({ method: "exponentialRampToValueAtTime", value, time });
    return this;
  }
  setTargetAtTime(value: number, time: number, timeConstant: number) {
    this.events.push({ method: "setTargetAtTime", value, time, timeConstant });
    return this;
  }
  cancelScheduledValues(time: number) {
    this.events.push({ method: "cancelScheduledValues", value: NaN, time });
    return this;
  }
}

/** A node that records what it is connected to. */
export class FakeNode {
  readonly outputs: (FakeNode | FakeParam)[] = [];
  disconnected = false;
  constructor(
    readonly kind: string,
    readonly context: FakeAudioContext,
  ) {
    context.nodes.push(this);
  }
  connect(target: FakeNode | FakeParam) {
    this.outputs.push(target);
    return target;
  }
  disconnect() {
    this.disconnected = true;
  }
}

/** A gain node. */
export class FakeGain extends FakeNode {
  readonly gain = new FakeParam(1);
}

/** A biquad filter. */
export class FakeFilter extends FakeNode {
  type = "lowpass";
  readonly frequency = new FakeParam(350);
  readonly Q = new FakeParam(1);
}

/** A source node with start, stop and an "ended" listener. */
export class FakeSource extends FakeNode {
  type = "sine";
  readonly frequency = new FakeParam(440);
  readonly detune = new FakeParam(0);
  startedAt: number | null = null;
  stoppedAt: number | null = null;
  /** Makes stop() throw, as some platforms do for a node that already ended. */
  refuseStop = false;
  private readonly ended: (() => void)[] = [];
  start(time = 0) {
    this.startedAt = time;
  }
  stop(time = 0) {
    if (this.refuseStop) throw new Error("InvalidStateError");
    this.stoppedAt = time;
  }
  addEventListener(type: string, listener: () => void) {
    if (type === "ended") this.ended.push(listener);
  }
  /** Fires "ended" as the platform would when the source has finished. */
  end() {
    for (const listener of this.ended) listener();
  }
}

/** A dynamics compressor. */
export class FakeCompressor extends FakeNode {
  readonly threshold = new FakeParam(-24);
  readonly ratio = new FakeParam(12);
  readonly attack = new FakeParam(0.003);
  readonly release = new FakeParam(0.25);
  readonly knee = new FakeParam(30);
}

/** An audio buffer holding real sample arrays. */
export class FakeBuffer {
  private readonly channels: Float32Array[];
  constructor(
    readonly numberOfChannels: number,
    readonly length: number,
    readonly sampleRate: number,
  ) {
    this.channels = Array.from(
      { length: numberOfChannels },
      () => new Float32Array(length),
    );
  }
  getChannelData(channel: number) {
    return this.channels[channel];
  }
}

/** An audio context whose clock the test sets by hand. */
export class FakeAudioContext {
  static made = 0;
  currentTime = 0;
  sampleRate = 8000;
  state = "suspended";
  resumed = 0;
  readonly nodes: FakeNode[] = [];
  readonly destination: FakeNode;
  constructor() {
    FakeAudioContext.made += 1;
    this.destination = new FakeNode("destination", this);
  }
  resume() {
    this.resumed += 1;
    this.state = "running";
    return Promise.resolve();
  }
  createOscillator() {
    return new FakeSource("oscillator", this);
  }
  createGain() {
    return new FakeGain("gain", this);
  }
  createBiquadFilter() {
    return new FakeFilter("biquad", this);
  }
  createWaveShaper() {
    return Object.assign(new FakeNode("waveshaper", this), {
      curve: null as Float32Array | null,
      oversample: "none",
    });
  }
  createConvolver() {
    return Object.assign(new FakeNode("convolver", this), {
      buffer: null as FakeBuffer | null,
    });
  }
  createDynamicsCompressor() {
    return new FakeCompressor("compressor", this);
  }
  createBufferSource() {
    return Object.assign(new FakeSource("bufferSource", this), {
      buffer: null as FakeBuffer | null,
    });
  }
  createBuffer(channels: number, length: number, sampleRate: number) {
    return new FakeBuffer(channels, length, sampleRate);
  }
  /** The oscillators made so far, in order. */
  sources(): FakeSource[] {
    return this.nodes.filter(
      (node): node is FakeSource => node instanceof FakeSource,
    );
  }
}

/** The fake as the player's context factory expects it. */
export function fakeContextFactory(): {
  create: () => AudioContext;
  contexts: FakeAudioContext[];
} {
  const contexts: FakeAudioContext[] = [];
  return {
    contexts,
    create: () => {
      const ctx = new FakeAudioContext();
      contexts.push(ctx);
      return ctx as unknown as AudioContext;
    },
  };
}

/** A voice context on a fresh fake context: `v` to play into, its `out` node and the sources it `tracked`. */
export function fakeVoice() {
  const ctx = new FakeAudioContext();
  const out = new FakeNode("out", ctx);
  const tracked: FakeSource[] = [];
  const v: VoiceContext = {
    ctx: ctx as unknown as BaseAudioContext,
    out: out as unknown as AudioNode,
    track: (source) => void tracked.push(source as unknown as FakeSource),
  };
  return { v, ctx, out, tracked };
}
