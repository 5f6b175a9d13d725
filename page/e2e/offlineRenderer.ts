// Runs inside Chromium: renders the preview's patches and stacks through the
// player's own loop on an OfflineAudioContext, one pass at a time.
import { cleanNotes } from "../src/music/cleanNotes";
import { generators } from "../src/music/generators";
import type { PartId } from "../src/music/parts";
import type { ConcreteSoundId } from "../src/music/sounds";
import { defaultPreview } from "../src/state/document";
import { mulberry32 } from "../src/test/random";
import {
  octaveBandLevels,
  onsetTimes,
  powerSpectrum,
} from "../src/test/spectrum";
import type { Progression } from "../src/music/progressions";
import { drumVoices } from "../src/ui/preview/kit";
import { buildLoop, playVoice } from "../src/ui/preview/loopScheduler";
import { planLoop, type PreviewLayer } from "../src/ui/preview/loopPlan";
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

/** A rendering's results with its spectrum and timing: what the reference renders keep. */
export interface AnalysedResult extends RenderResult {
  /** The RMS in each octave band (see octaveCentres). */
  bands: number[];
  /** The times in seconds at which the sound strikes. */
  onsets: number[];
}

/** A rendered pass before it is measured. */
interface RenderedPass extends Pick<
  RenderResult,
  "notes" | "seconds" | "renderMs"
> {
  buffer: AudioBuffer;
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

/** A preview as the page starts it: the selected layer with its sound, the other layers with their parts', the kick and the tempo. */
export interface PreviewRequest {
  first: PreviewLayer;
  sound: string;
  others: readonly PreviewLayer[];
  kick: boolean;
  bpm: number;
}

/**
 * Renders one pass of a preview's layers through the player's own loop with the default
 * knobs, plus the reverb's tail. The loop is ticked as the player's timer ticks it,
 * every 100 ms of the audio clock: the render stops at each tick's time while the tick
 * creates the voices of its window. A noise seed seeds Math.random meanwhile.
 */
async function renderLayers(
  request: PreviewRequest,
  noiseSeed?: number,
): Promise<RenderedPass> {
  const { first, others, bpm } = request;
  const plan = planLoop(first, request.sound, others, request.kick);
  const timing = loopTiming(0, bpm, plan.loopBars, 0);
  const seconds = timing.passLength + 2.5;
  const ctx = new OfflineAudioContext(
    2,
    Math.ceil(seconds * sampleRate),
    sampleRate,
  );
  const random = Math.random;
  if (noiseSeed !== undefined) Math.random = mulberry32(noiseSeed);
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
  return {
    buffer,
    notes: [first, ...others].reduce((sum, l) => sum + l.notes.length, 0),
    seconds,
    renderMs: performance.now() - started,
  };
}

/** Renders one pass of a request's generated layers. */
function renderBuffer(request: RenderRequest): Promise<RenderedPass> {
  const [first, ...others] = requestLayers(request);
  const { sound, kick, bpm, noiseSeed } = request;
  return renderLayers({ first, sound, others, kick, bpm }, noiseSeed);
}

/** Renders one pass and measures its levels. */
async function renderPass(request: RenderRequest): Promise<RenderResult> {
  const { buffer, ...rendered } = await renderBuffer(request);
  return { ...rendered, ...levels(buffer) };
}

/** Renders one pass of a preview of given layers and measures its levels. */
async function renderPreview(request: PreviewRequest): Promise<RenderResult> {
  const { buffer, ...rendered } = await renderLayers(request);
  return { ...rendered, ...levels(buffer) };
}

/** Renders one pass and measures its levels, its octave bands and its onsets. */
async function analysePass(request: RenderRequest): Promise<AnalysedResult> {
  const { buffer, ...rendered } = await renderBuffer(request);
  const channels = Array.from({ length: buffer.numberOfChannels }, (_, c) =>
    buffer.getChannelData(c),
  );
  return {
    ...rendered,
    ...levels(buffer),
    bands: octaveBandLevels(channels, sampleRate),
    onsets: onsetTimes(channels, sampleRate),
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

/** Renders the kit's voice for one lane note at full velocity straight into the destination. */
async function renderDrumVoice(note: number): Promise<VoiceResult> {
  const length = 32768;
  const ctx = new OfflineAudioContext(1, length, sampleRate);
  playVoice(
    ctx,
    ctx.destination,
    () => {},
    (voice) => drumVoices[note](voice, 0.01, 1),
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
  analysePass,
  renderPreview,
  renderDrumVoice,
};
