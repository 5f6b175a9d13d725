import { onEighth } from "./chords";
import { cleanNotes } from "./cleanNotes";
import { generators } from "./generators";
import type { Note } from "./notes";
import { isDrumPart, partIds, type PartId } from "./parts";
import type { Random } from "./random";
import { scaleIds, snapToScale } from "./scales";
import { defaultShape, type ShapeControl } from "./shape";

// How each part answers its Shape controls, measured on the notes the page would show
// (forced into the key, cleaned) rather than read off the generators' code: for every
// part, control and knob setting, the mean of six statistics over many seeds.

/** The statistics of one pattern; each control has its own (complexity two). */
export interface ShapeStatistics {
  /** Density: notes or hits per bar. */
  notesPerBar: number;
  /** Complexity: the share of onsets (distinct start times) off the eighth-note lines. */
  offEighths: number;
  /** Complexity: how many different one-beat step patterns (starts within the beat and pitches) the pattern holds. */
  distinctBeats: number;
  /** Register: the mean pitch. */
  meanPitch: number;
  /** Gate: the mean of each note's length over the time until the next onset after it, at most 1. */
  gate: number;
  /** Accent: the 90th percentile velocity less the 10th. */
  velocitySpread: number;
}

/** The statistics in the order the measure prints them. */
export const statisticIds = [
  "notesPerBar",
  "offEighths",
  "distinctBeats",
  "meanPitch",
  "gate",
  "velocitySpread",
] as const satisfies readonly (keyof ShapeStatistics)[];

/** One statistic's id. */
export type StatisticId = (typeof statisticIds)[number];

/** The statistics each control is meant to move. */
export const statisticsOf: Readonly<
  Record<ShapeControl, readonly StatisticId[]>
> = {
  density: ["notesPerBar"],
  complexity: ["offEighths", "distinctBeats"],
  register: ["meanPitch"],
  gate: ["gate"],
  accent: ["velocitySpread"],
};

/** The five knob settings measured for a control: 0, ¼, ½, ¾ and 1, or −2..+2 octaves. */
export function knobSettings(control: ShapeControl): number[] {
  return control === "register" ? [-2, -1, 0, 1, 2] : [0, 0.25, 0.5, 0.75, 1];
}

/** The measured patterns' length. */
export const measuredBars = 8;

function percentile(sorted: readonly number[], share: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

/** A note's key within its beat: where it starts in the beat, in thousandths, and its pitch. */
function beatCell(notes: readonly Note[]): string {
  return notes
    .map((note) => `${Math.round((note.s % 1) * 1000)}:${note.p}`)
    .join(",");
}

/** The statistics of a pattern `bars` long; an empty pattern measures all zeros. */
export function shapeStatistics(
  notes: readonly Note[],
  bars: number,
): ShapeStatistics {
  if (notes.length === 0)
    return {
      notesPerBar: 0,
      offEighths: 0,
      distinctBeats: 0,
      meanPitch: 0,
      gate: 0,
      velocitySpread: 0,
    };
  const onsets = [...new Set(notes.map((note) => note.s))].sort(
    (a, b) => a - b,
  );
  const end = bars * 4;
  const nextOnset = (start: number) => onsets.find((s) => s > start) ?? end;
  const beats = new Map<number, Note[]>();
  for (const note of notes) {
    const beat = Math.floor(note.s);
    beats.set(beat, [...(beats.get(beat) ?? []), note]);
  }
  const velocities = notes.map((note) => note.v).sort((a, b) => a - b);
  const mean = (values: readonly number[]) =>
    values.reduce((sum, value) => sum + value, 0) / values.length;
  return {
    notesPerBar: notes.length / bars,
    offEighths: onsets.filter((s) => !onEighth(s)).length / onsets.length,
    distinctBeats: new Set([...beats.values()].map(beatCell)).size,
    meanPitch: mean(notes.map((note) => note.p)),
    gate: mean(
      notes.map((note) => Math.min(1, note.d / (nextOnset(note.s) - note.s))),
    ),
    velocitySpread: percentile(velocities, 0.9) - percentile(velocities, 0.1),
  };
}

/** The notes the page shows for a part made with a shape: forced into the key (not drums) and cleaned. */
export function shapedPattern(
  part: PartId,
  control: ShapeControl,
  setting: number,
  seed: number,
  randomFor: (seed: number) => Random,
): Note[] {
  const request = {
    root: seed % 12,
    scale: scaleIds[seed % scaleIds.length],
    bars: measuredBars,
    shape: { ...defaultShape, [control]: setting },
    seed,
  };
  const notes = generators[part](request, randomFor(seed));
  const inKey = isDrumPart(part)
    ? notes
    : notes.map((note) => ({ ...note, p: snapToScale(request, note.p) }));
  return cleanNotes(inKey, measuredBars * 4);
}

/** The mean statistics of a part at one setting of one control, over seeds 0..seeds − 1. */
export function meanStatistics(
  part: PartId,
  control: ShapeControl,
  setting: number,
  seeds: number,
  randomFor: (seed: number) => Random,
): ShapeStatistics {
  const sum = Object.fromEntries(statisticIds.map((id) => [id, 0])) as Record<
    StatisticId,
    number
  >;
  for (let seed = 0; seed < seeds; seed++) {
    const pattern = shapedPattern(part, control, setting, seed, randomFor);
    const statistics = shapeStatistics(pattern, measuredBars);
    for (const id of statisticIds) sum[id] += statistics[id] / seeds;
  }
  return sum;
}

/** A part's response to a control: its mean statistics at each of the control's five settings. */
export type ControlResponse = ShapeStatistics[];

/** Every part's response to every control. */
export function measureShapeResponse(
  seeds: number,
  randomFor: (seed: number) => Random,
): Record<PartId, Record<ShapeControl, ControlResponse>> {
  const controls = Object.keys(statisticsOf) as ShapeControl[];
  return Object.fromEntries(
    partIds.map((part) => [
      part,
      Object.fromEntries(
        controls.map((control) => [
          control,
          knobSettings(control).map((setting) =>
            meanStatistics(part, control, setting, seeds, randomFor),
          ),
        ]),
      ),
    ]),
  ) as Record<PartId, Record<ShapeControl, ControlResponse>>;
}
