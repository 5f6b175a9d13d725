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

(window as unknown as { lumenoOffline: unknown }).lumenoOffline = {
  renderPass,
};
