// Runs inside Chromium: renders the preview's patches through the real output
// chain on an OfflineAudioContext, one pass at a time.
import { cleanNotes } from "../src/music/cleanNotes";
import { generators } from "../src/music/generators";
import type { PartId } from "../src/music/parts";
import type { ConcreteSoundId } from "../src/music/sounds";
import { defaultPreview } from "../src/state/document";
import { mulberry32 } from "../src/test/random";
import { patches } from "../src/ui/preview/patches";
import {
  buildOutputChain,
  schedulePass,
} from "../src/ui/preview/PreviewPlayer";
import { loopTiming } from "../src/ui/preview/schedule";
import { drumVoices } from "../src/ui/preview/kit";
import { voiceContext } from "../src/ui/preview/PreviewPlayer";

/** One rendering's request. */
export interface RenderRequest {
  sound: ConcreteSoundId;
  part: PartId;
  bars: number;
  bpm: number;
  kick: boolean;
  seed: number;
  /** Render the chain with no notes at all: the benchmark's baseline. */
  empty?: boolean;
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

/** Renders one pass of a generated pattern with a patch, the kick and the default knobs, plus the reverb's tail. */
async function renderPass(request: RenderRequest): Promise<RenderResult> {
  const { sound, part, bars, bpm, kick, seed } = request;
  const notes = request.empty
    ? []
    : cleanNotes(
        generators[part]({ root: 9, scale: "minor", bars }, mulberry32(seed)),
        bars * 4,
      );
  const sampleRate = 44100;
  const timing = loopTiming(0, bpm, bars, 0);
  const seconds = timing.passLength + 2.5;
  const ctx = new OfflineAudioContext(
    2,
    Math.ceil(seconds * sampleRate),
    sampleRate,
  );
  const patch = patches[sound];
  const started = performance.now();
  const chain = buildOutputChain(ctx, defaultPreview, patch.reverb);
  schedulePass(
    ctx,
    chain,
    { notes, patch, kick, timing },
    timing.startTime,
    0,
    () => {},
  );
  const buffer = await ctx.startRendering();
  const renderMs = performance.now() - started;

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
  return {
    notes: notes.length,
    seconds,
    renderMs,
    peak,
    rms: Math.sqrt(sum / count),
    nans,
    outside,
  };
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
  const sampleRate = 44100;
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
