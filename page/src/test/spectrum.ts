// Measures of a rendered sound, for the tests that hold the preview to reference
// renders: its power spectrum, its level in each octave band and the times its
// notes strike. Pure functions over samples, so they run in Chromium and in Node.

/** The power of bins 0..n/2 of the FFT of `input`, zero-padded to n, the next power of two. */
export function powerSpectrum(input: ArrayLike<number>): Float64Array {
  let n = 1;
  while (n < input.length) n <<= 1;
  const re = new Float64Array(n);
  re.set(input);
  const im = new Float64Array(n);
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) [re[i], re[j]] = [re[j], re[i]];
  }
  // The twiddle factors of the largest size serve every size, at a stride.
  const cos = new Float64Array(n / 2);
  const sin = new Float64Array(n / 2);
  for (let k = 0; k < n / 2; k++) {
    cos[k] = Math.cos((-2 * Math.PI * k) / n);
    sin[k] = Math.sin((-2 * Math.PI * k) / n);
  }
  for (let size = 2; size <= n; size <<= 1) {
    const stride = n / size;
    for (let start = 0; start < n; start += size) {
      for (let k = 0; k < size / 2; k++) {
        const wr = cos[k * stride];
        const wi = sin[k * stride];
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

/** Centres of the ten octave bands, 31.25 Hz to 16 kHz; each spans centre / √2 to centre × √2. */
export const octaveCentres: readonly number[] = [
  31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000,
];

// The band of a frequency; the lowest band also takes what lies below it, the
// highest what lies above, so that the bands share out the whole spectrum.
function bandOf(hz: number): number {
  const band = Math.floor(Math.log2(hz / octaveCentres[0]) + 0.5);
  return Math.min(Math.max(band, 0), octaveCentres.length - 1);
}

/**
 * The RMS of the channels in each octave band: the squares of the bands add up to
 * the mean square over every sample of every channel (Parseval's theorem).
 * octaveBandLevels([a 1 kHz sine of amplitude 1], 44100) is 0.707 in band 5, about 0 elsewhere.
 */
export function octaveBandLevels(
  channels: readonly ArrayLike<number>[],
  sampleRate: number,
): number[] {
  const sums: number[] = octaveCentres.map(() => 0);
  let samples = 0;
  for (const channel of channels) {
    const power = powerSpectrum(channel);
    const n = 2 * (power.length - 1);
    power.forEach((p, k) => {
      // Bins 1..n/2 − 1 stand for their negative frequencies too.
      const weight = k === 0 || k === n / 2 ? 1 : 2;
      sums[bandOf((k * sampleRate) / n)] += (weight * p) / n;
    });
    samples += channel.length;
  }
  return sums.map((sum) => Math.sqrt(sum / Math.max(samples, 1)));
}

/** Samples per frame of the onset detector: 5.8 ms at 44.1 kHz. */
export const onsetFrame = 256;

// A strike: a frame's mean square is at least twice (3 dB above) that of the frame
// 23 ms before it and above −50 dB full scale. A run of such frames is one strike,
// and a strike within 50 ms of the last one is the same note's.
const onsetRise = 2;
const onsetLookBack = 4;
const onsetFloor = 1e-5;
const onsetGap = 0.05;

/** The mean square of every frame of `onsetFrame` samples over all channels. */
function frameEnergies(channels: readonly ArrayLike<number>[]): number[] {
  const length = Math.max(0, ...channels.map((c) => c.length));
  const energies: number[] = [];
  for (let start = 0; start < length; start += onsetFrame) {
    let sum = 0;
    let count = 0;
    for (const channel of channels) {
      const end = Math.min(start + onsetFrame, channel.length);
      for (let i = start; i < end; i++) sum += channel[i] * channel[i];
      count += Math.max(0, end - start);
    }
    energies.push(count > 0 ? sum / count : 0);
  }
  return energies;
}

/**
 * The times in seconds at which the sound strikes, each the start of the first frame
 * of its rise; onsetTimes([silence then a step to 0.5 at sample 1024], 44100) is [1024 / 44100].
 */
export function onsetTimes(
  channels: readonly ArrayLike<number>[],
  sampleRate: number,
): number[] {
  const energies = frameEnergies(channels);
  const times: number[] = [];
  let rising = false;
  energies.forEach((energy, f) => {
    const before = energies[f - onsetLookBack] ?? 0;
    const strikes = energy > onsetFloor && energy >= onsetRise * before;
    const time = (f * onsetFrame) / sampleRate;
    const last = times.at(-1) ?? -Infinity;
    if (strikes && !rising && time - last >= onsetGap) times.push(time);
    rising = strikes;
  });
  return times;
}
