import { noteName, wrap, type Note } from "../../music/notes";
import { inScale, type KeyRecord } from "../../music/scales";
import { drumLanes } from "../../music/drums";

// Pure geometry of the piano roll: everything here is numbers and colours in CSS
// pixels, so tests check the picture without a canvas and draw.ts only paints.

/** The roll's colours and fonts. */
export const rollStyle = {
  background: "#0b0c0f",
  emptyText: "No notes yet: press Generate",
  emptyColor: "#666",
  emptyFont: "14px system-ui",
  emptyX: 16,
  emptyY: 28,
  blackRow: "#111318",
  whiteRow: "#15171c",
  scaleTint: "rgba(198,255,61,.04)",
  labelFont: "11px system-ui",
  drumLabelFont: "9px system-ui",
  rootLabel: "#c6ff3d",
  label: "#6b707c",
  barLine: "#3a3e48",
  beatLine: "#262930",
  sixteenthLine: "#1b1d22",
  noteOutline: "#0b0c0f",
  playhead: "#3dd9ff",
  /** The outline of a selected note in edit mode. */
  selection: "#ffffff",
} as const;

/** Width of the label gutter at the left, in CSS pixels. */
export const gutter = 40;

/** Width of a drum roll's gutter, wide enough for its lane names. */
export const drumGutter = 52;

/** Rows shown above the highest and below the lowest note. */
export const rowMargin = 2;

/** Rows taller than this are all labelled; shorter ones only at each C. */
export const labelAllAbove = 11;

/** Width of the playhead in CSS pixels. */
export const playheadWidth = 2;

/** Pitch classes of the black keys. */
export const blackKeys: readonly number[] = [1, 3, 6, 8, 10];

/** The key and length the roll is drawn in; a drum pattern is drawn by lanes instead of pitches. */
export interface RollOptions extends KeyRecord {
  bars: number;
  drums?: boolean;
  /** Edit mode: the rows reach an octave past the notes, so notes can be drawn there. */
  edit?: boolean;
}

/** The most an edited roll can be widened: eight times the width that fits it. */
export const maxZoom = 8;

/** A zoom multiplied by `factor`, kept from 1 (the whole pattern fits) to `maxZoom`. */
export function zoomBy(zoom: number, factor: number): number {
  return Math.min(maxZoom, Math.max(1, zoom * factor));
}

/** The lowest an edited roll's rows get, in CSS pixels: a taller roll scrolls instead. */
export const minEditRowHeight = 10;

/** How many rows past its highest and lowest note an edited roll shows. */
export const editMargin = 12;

/** The coordinate system of one drawing pass over notes. */
export interface RollGeometry {
  width: number;
  height: number;
  bars: number;
  /** Lowest and highest pitch shown. */
  low: number;
  high: number;
  rows: number;
  /** Fractional, so the rows fill the height exactly. */
  rowHeight: number;
  beatWidth: number;
  /** Width of the label gutter; `gutter` when absent. */
  left?: number;
}

/**
 * The coordinate system for notes in a roll of width × height CSS pixels; null without
 * notes. With `margin` (edit mode) the rows reach that far past the notes, within MIDI's
 * 0..127, and `around` gives the pitch an empty roll centres on instead of null.
 */
export function rollGeometry(
  notes: readonly Note[],
  bars: number,
  width: number,
  height: number,
  margin = rowMargin,
  around?: number,
): RollGeometry | null {
  if (notes.length === 0 && around === undefined) return null;
  let lowest = notes.length === 0 ? (around as number) : Infinity;
  let highest = notes.length === 0 ? (around as number) : -Infinity;
  for (const note of notes) {
    lowest = Math.min(lowest, note.p);
    highest = Math.max(highest, note.p);
  }
  const low = Math.max(0, lowest - margin);
  const high = Math.min(127, highest + margin);
  const rows = high - low + 1;
  return {
    width,
    height,
    bars,
    low,
    high,
    rows,
    rowHeight: height / rows,
    beatWidth: (width - gutter) / (bars * 4),
  };
}

/** The x of a beat: beatToX(g, 0) is the gutter's right edge. */
export function beatToX(geometry: RollGeometry, beat: number): number {
  return (geometry.left ?? gutter) + beat * geometry.beatWidth;
}

/** The beat under an x, which may lie outside the pattern: xToBeat(g, beatToX(g, b)) is b. */
export function xToBeat(geometry: RollGeometry, x: number): number {
  return (x - (geometry.left ?? gutter)) / geometry.beatWidth;
}

/** The row under a y: the pitch (or a drum roll's lane index) whose band holds it. */
export function yToRow(geometry: RollGeometry, y: number): number {
  const row = geometry.high - Math.floor(y / geometry.rowHeight);
  return Math.min(geometry.high, Math.max(geometry.low, row));
}

/** The top y of a pitch's row: the highest pitch shown is at 0. */
export function pitchToY(geometry: RollGeometry, pitch: number): number {
  return (geometry.high - pitch) * geometry.rowHeight;
}

/** One pitch row: its band, its fill, whether the scale tint covers it, and its label if any. */
export interface RollRow {
  pitch: number;
  y: number;
  height: number;
  fill: string;
  tinted: boolean;
  label: { text: string; color: string; x: number; y: number } | null;
}

/** The rows from top (highest pitch) to bottom, each spanning from the gutter to the right edge. */
export function rollRows(geometry: RollGeometry, key: KeyRecord): RollRow[] {
  const { rowHeight } = geometry;
  const rows: RollRow[] = [];
  for (let i = 0; i < geometry.rows; i++) {
    const pitch = geometry.high - i;
    const y = i * rowHeight;
    const labelled = wrap(pitch, 12) === 0 || rowHeight > labelAllAbove;
    rows.push({
      pitch,
      y,
      height: rowHeight,
      fill: blackKeys.includes(wrap(pitch, 12))
        ? rollStyle.blackRow
        : rollStyle.whiteRow,
      tinted: inScale(key, pitch),
      label: labelled
        ? {
            text: noteName(pitch),
            color:
              wrap(pitch - key.root, 12) === 0
                ? rollStyle.rootLabel
                : rollStyle.label,
            x: 4,
            y: y + rowHeight - 2,
          }
        : null,
    });
  }
  return rows;
}

/** The coordinate system of a drum pattern: one row per lane, Kick at the bottom, row i at "pitch" i. */
export function drumGeometry(
  bars: number,
  width: number,
  height: number,
): RollGeometry {
  const rows = drumLanes.length;
  return {
    width,
    height,
    bars,
    low: 0,
    high: rows - 1,
    rows,
    rowHeight: height / rows,
    beatWidth: (width - drumGutter) / (bars * 4),
    left: drumGutter,
  };
}

/** Drum hits placed on their lane rows (the pitch becomes the lane's index); notes off the map are left out. */
export function laneNotes(notes: readonly Note[]): Note[] {
  return notes.flatMap((note) => {
    const lane = drumLanes.findIndex((l) => l.note === note.p);
    return lane < 0 ? [] : [{ ...note, p: lane }];
  });
}

/** The lane rows from top (Tom) to bottom (Kick), each labelled with its lane, in alternating shades. */
export function drumRows(geometry: RollGeometry): RollRow[] {
  const { rowHeight } = geometry;
  return drumLanes
    .map((lane, index) => {
      const y = (geometry.high - index) * rowHeight;
      return {
        pitch: index,
        y,
        height: rowHeight,
        fill: index % 2 === 0 ? rollStyle.whiteRow : rollStyle.blackRow,
        tinted: false,
        label: {
          text: lane.label,
          color: index === 0 ? rollStyle.rootLabel : rollStyle.label,
          x: 2,
          y: y + rowHeight / 2 + 3,
        },
      };
    })
    .reverse();
}

/** One vertical grid line, 1 px wide. */
export interface GridLine {
  x: number;
  color: string;
}

/** A line per sixteenth from the pattern's start to its end inclusive, coloured by bar, beat or sixteenth. */
export function gridLines(geometry: RollGeometry): GridLine[] {
  const lines: GridLine[] = [];
  const sixteenths = geometry.bars * 16;
  for (let k = 0; k <= sixteenths; k++) {
    lines.push({
      x: (geometry.left ?? gutter) + (k * geometry.beatWidth) / 4,
      color:
        k % 16 === 0
          ? rollStyle.barLine
          : k % 4 === 0
            ? rollStyle.beatLine
            : rollStyle.sixteenthLine,
    });
  }
  return lines;
}

/** A note's rectangle and its velocity-shaded fill. */
export interface NoteRect {
  x: number;
  y: number;
  width: number;
  height: number;
  fill: string;
}

/** A colour as red, green and blue, 0..255 each. */
export type Rgb = readonly [number, number, number];

/** The colours of a stack's layers by index; the first is the roll's own note colour. */
export const layerColors: readonly Rgb[] = [
  [198, 255, 61],
  [255, 159, 61],
  [255, 92, 200],
  [157, 123, 255],
  [61, 255, 181],
  [255, 217, 61],
];

/** A layer's colour as CSS text: layerCss(0) is "rgb(198, 255, 61)"; indices wrap around. */
export function layerCss(index: number): string {
  const [r, g, b] = layerColors[wrap(index, layerColors.length)];
  return `rgb(${r}, ${g}, ${b})`;
}

/** The opacity of the other layers' notes drawn under the edited one. */
export const underAlpha = 0.3;

/** The opacity of a note: 0.45 + velocity / 254, from about 0.454 at 1 to 0.95 at 127. */
export function noteAlpha(velocity: number): number {
  return 0.45 + velocity / 254;
}

/**
 * The notes' rectangles in list order, shaded by velocity in the colour given (the roll's
 * lime by default), or all at `alpha` when one is given; never narrower than 3 px or
 * lower than 2 px.
 */
export function noteRects(
  geometry: RollGeometry,
  notes: readonly Note[],
  [r, g, b]: Rgb = layerColors[0],
  alpha?: number,
): NoteRect[] {
  return notes.map((note) => ({
    x: beatToX(geometry, note.s),
    y: pitchToY(geometry, note.p) + 1,
    width: Math.max(3, note.d * geometry.beatWidth - 1),
    height: Math.max(2, geometry.rowHeight - 2),
    fill: `rgba(${r}, ${g}, ${b}, ${alpha ?? noteAlpha(note.v)})`,
  }));
}

/** The playhead's x for a beat position. */
export function playheadX(geometry: RollGeometry, beat: number): number {
  return beatToX(geometry, beat);
}

/** The canvas's backing store for a displayed size: 600 × 300 at ratio 2 gives 1200 × 600. */
export function backingSize(
  width: number,
  height: number,
  ratio: number,
): { width: number; height: number } {
  const r = ratio > 0 && Number.isFinite(ratio) ? ratio : 1;
  return { width: Math.round(width * r), height: Math.round(height * r) };
}
