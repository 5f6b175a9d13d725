// Runs inside Chromium: renders the preview's patches and stacks through the
// player's own loop on an OfflineAudioContext, one pass at a time.
import { cleanNotes } from "../src/music/cleanNotes";
import { generators } from "../src/music/generators";
import type { PartId } from "../src/music/parts";
import type { ConcreteSoundId } from "../src/music/sounds";
import { defaultPreview } from "../src/state/document";
import { mulberry32 } from "../src/test/random";
import type { Progression } from "../src/music/progressions";
import { drumVoices } from "../src/ui/preview/kit";
import { buildLoop, voiceContext } from "../src/ui/preview/loopScheduler";
import { planLoop } from "../src/ui/preview/loopPlan";
import { loopTiming, tickMs } from "../src/ui/preview/schedule";

/** One rendering's request. */
export interface RenderRequest {
  sound: ConcreteSoundId;
  part: PartId;
  /** Further layers of a stack, each playing its part's automatic sound. */
  others?: readonly PartId[];
  bars: number;
  bpm: number;
  kick: boolean;
  seed: number;
  /** Render the chain with no notes at all: the benchmark's baseline. */
  empty?: boolean;
  /** Seeds Math.random while rendering, so the reverb's and the drums' noise repeat exactly. */
  noiseSeed?: number;
}

/** What a rendering produced and how long it took. */
export interface RenderResult {
  notes: number;
  seconds: number;
  renderMs: number;
  peak: number;
  rms: number;
  nans: number;
  outside: number;
}

const sampleRate = 44100;

// A stack's layers follow one progression, as the page's stacks do.
const stackProgression: Progression = [0, 5, 2, 6];

/** The generated notes of every layer of a request, layer i drawn from seed + i. */
function requestLayers(request: RenderRequest) {
  const { part, others = [], bars, seed } = request;
  const progression = others.length > 0 ? stackProgression : undefined;
  return [part, ...others].map((layerPart, i) => ({
    part: layerPart,
    bars,
    notes: request.empty
      ? []
      : cleanNotes(
          generators[layerPart](
            { root: 9, scale: "minor", bars, progression },
            mulberry32(seed + i),
          ),
          bars * 4,
        ),
  }));
}

/**
 * Renders one pass of generated layers through the player's own loop with the default
 * knobs, plus the reverb's tail. The loop is ticked as the player's timer ticks it,
 * every 100 ms of the audio clock: the render stops at each tick's time while the
 * tick creates the voices of its window.
 */
async function renderPass(request: RenderRequest): Promise<RenderResult> {
  const { sound, bpm, kick } = request;
  const [first, ...others] = requestLayers(request);
  const plan = planLoop(first, sound, others, kick);
  const timing = loopTiming(0, bpm, plan.loopBars, 0);
  const seconds = timing.passLength + 2.5;
  const ctx = new OfflineAudioContext(
    2,
    Math.ceil(seconds * sampleRate),
    sampleRate,
  );
  const random = Math.random;
  if (request.noiseSeed !== undefined)
    Math.random = mulberry32(request.noiseSeed);
  const started = performance.now();
  let buffer: AudioBuffer;
  try {
    const { tick } = buildLoop(
      ctx,
      plan,
      timing,
      defaultPreview,
      () => {},
      timing.startTime + timing.passLength,
    );
    tick(0);
    for (let n = 1; (n * tickMs) / 1000 < seconds; n++)
      void ctx.suspend((n * tickMs) / 1000).then(() => {
        tick(ctx.currentTime);
        return ctx.resume();
      });
    buffer = await ctx.startRendering();
  } finally {
    Math.random = random;
  }
  const renderMs = performance.now() - started;
  return {
    notes: [first, ...others].reduce((sum, l) => sum + l.notes.length, 0),
    seconds,
    renderMs,
    ...levels(buffer),
  };
}

/** Peak, RMS, NaN count and samples beyond ±1 over every channel of a buffer. */
function levels(buffer: AudioBuffer) {
  let peak = 0;
  let sum = 0;
  let nans = 0;
  let outside = 0;
  for (let c = 0; c < buffer.numberOfChannels; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < data.length; i++) {
      const x = data[i];
      if (Number.isNaN(x)) {
        nans++;
        continue;
      }
      if (x > 1 || x < -1) outside++;
      peak = Math.max(peak, Math.abs(x));
      sum += x * x;
    }
  }
  const count = buffer.length * buffer.numberOfChannels;
  return { peak, rms: Math.sqrt(sum / count), nans, outside };
}

/** One drum voice rendered alone: its peak and how its energy splits across the spectrum. */
export interface VoiceResult {
  peak: number;
  rms: number;
  /** Share of the spectrum's energy above 5 kHz and below 200 Hz. */
  above5k: number;
  below200: number;
}

// An in-place radix-2 FFT over real input; returns the power of bins 0..n/2.
function powerSpectrum(input: Float32Array): Float64Array {
  const n = input.length;
  const re = Float64Array.from(input);
  const im = new Float64Array(n);
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
    }
  }
  for (let size = 2; size <= n; size <<= 1) {
    const step = (-2 * Math.PI) / size;
    for (let start = 0; start < n; start += size) {
      for (let k = 0; k < size / 2; k++) {
        const wr = Math.cos(step * k);
        const wi = Math.sin(step * k);
        const a = start + k;
        const b = a + size / 2;
        const tr = re[b] * wr - im[b] * wi;
        const ti = re[b] * wi + im[b] * wr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
  const power = new Float64Array(n / 2 + 1);
  for (let k = 0; k <= n / 2; k++) power[k] = re[k] * re[k] + im[k] * im[k];
  return power;
}

/** Renders the kit's voice for one lane note at full velocity straight into the destination. */
async function renderDrumVoice(note: number): Promise<VoiceResult> {
  const length = 32768;
  const ctx = new OfflineAudioContext(1, length, sampleRate);
  drumVoices[note](
    voiceContext(ctx, ctx.destination, () => {}),
    0.01,
    1,
  );
  const data = (await ctx.startRendering()).getChannelData(0);
  let peak = 0;
  let sum = 0;
  for (const x of data) {
    peak = Math.max(peak, Math.abs(x));
    sum += x * x;
  }
  const power = powerSpectrum(data);
  const hz = (k: number) => (k * sampleRate) / length;
  let total = 0;
  let high = 0;
  let low = 0;
  power.forEach((p, k) => {
    total += p;
    if (hz(k) > 5000) high += p;
    if (hz(k) < 200) low += p;
  });
  return {
    peak,
    rms: Math.sqrt(sum / data.length),
    above5k: high / total,
    below200: low / total,
  };
}

(window as unknown as { lumenoOffline: unknown }).lumenoOffline = {
  renderPass,
  renderDrumVoice,
};
