import { drumLanes } from "../../music/drums";
import type { Note } from "../../music/notes";
import {
  gridLines,
  noteRects,
  playheadWidth,
  playheadX,
  drumGeometry,
  drumRows,
  laneNotes,
  rollGeometry,
  rollRows,
  rollStyle,
  gutter,
  type GridLine,
  type NoteRect,
  type Rgb,
  type RollGeometry,
  type RollOptions,
  type RollRow,
  underAlpha,
  editMargin,
} from "./layout";

// Painters: each takes the 2D context and finished layout values and only draws.
// They draw in CSS pixels; the caller has set the device-pixel-ratio transform.

/** The 2D context members the painters use, so tests can pass a recorder. */
export type RollContext = Pick<
  CanvasRenderingContext2D,
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "font"
  | "textBaseline"
  | "fillRect"
  | "strokeRect"
  | "fillText"
>;

/** Fills the whole roll with its background. */
export function drawBackground(
  ctx: RollContext,
  width: number,
  height: number,
): void {
  ctx.fillStyle = rollStyle.background;
  ctx.fillRect(0, 0, width, height);
}

/** Writes "No notes yet: press Generate" at the top left. */
export function drawEmptyMessage(ctx: RollContext): void {
  ctx.fillStyle = rollStyle.emptyColor;
  ctx.font = rollStyle.emptyFont;
  ctx.textBaseline = "alphabetic";
  ctx.fillText(rollStyle.emptyText, rollStyle.emptyX, rollStyle.emptyY);
}

/** Paints the pitch rows from the gutter to the right edge, their scale tint and their labels. */
export function drawRows(
  ctx: RollContext,
  rows: readonly RollRow[],
  width: number,
  font: string = rollStyle.labelFont,
  left: number = gutter,
): void {
  ctx.font = font;
  ctx.textBaseline = "alphabetic";
  for (const row of rows) {
    ctx.fillStyle = row.fill;
    ctx.fillRect(left, row.y, width - left, row.height);
    if (row.tinted) {
      ctx.fillStyle = rollStyle.scaleTint;
      ctx.fillRect(left, row.y, width - left, row.height);
    }
    if (row.label !== null) {
      ctx.fillStyle = row.label.color;
      ctx.fillText(row.label.text, row.label.x, row.label.y);
    }
  }
}

/** Paints 1 px grid lines over the full height. */
export function drawGrid(
  ctx: RollContext,
  lines: readonly GridLine[],
  height: number,
): void {
  for (const line of lines) {
    ctx.fillStyle = line.color;
    ctx.fillRect(line.x, 0, 1, height);
  }
}

/** Fills each note with its velocity shade and outlines it. */
export function drawNotes(ctx: RollContext, rects: readonly NoteRect[]): void {
  ctx.strokeStyle = rollStyle.noteOutline;
  ctx.lineWidth = 1;
  for (const rect of rects) {
    ctx.fillStyle = rect.fill;
    ctx.fillRect(rect.x, rect.y, rect.width, rect.height);
    ctx.strokeRect(rect.x, rect.y, rect.width, rect.height);
  }
}

/** Fills other layers' notes without outlines, so they read as a backdrop. */
export function drawUnderNotes(
  ctx: RollContext,
  rects: readonly NoteRect[],
): void {
  for (const rect of rects) {
    ctx.fillStyle = rect.fill;
    ctx.fillRect(rect.x, rect.y, rect.width, rect.height);
  }
}

/** Another layer of the stack, drawn faintly in its colour under the edited one. */
export interface RollLayer {
  notes: readonly Note[];
  rgb: Rgb;
}

/** Paints the 2 px playhead over the full height. */
export function drawPlayhead(
  ctx: RollContext,
  x: number,
  height: number,
): void {
  ctx.fillStyle = rollStyle.playhead;
  ctx.fillRect(x, 0, playheadWidth, height);
}

/** Everything one drawing pass needs. */
export interface RollPicture {
  width: number;
  height: number;
  notes: readonly Note[];
  options: RollOptions;
  /** The playhead's beat, or null when the preview is not playing. */
  position: number | null;
  /** The edited layer's colour; the roll's lime when not given. */
  rgb?: Rgb;
  /** Other sounding layers, already fitted to the roll's length. */
  under?: readonly RollLayer[];
  /** Indices of the selected notes, outlined (edit mode). */
  selection?: readonly number[];
  /** The notes whose pitches set the rows, when not `notes`: a drag keeps its rows still. */
  span?: readonly Note[];
}

/** How many rows an edited roll shows for its notes (and the layers under them) in a key. */
export function editRowCount(
  notes: readonly Note[],
  under: readonly RollLayer[],
  options: RollOptions,
): number {
  if (options.drums === true) return drumLanes.length;
  const shown = [...notes, ...under.flatMap((l) => l.notes)];
  const geometry = rollGeometry(
    shown,
    options.bars,
    1,
    1,
    editMargin,
    48 + options.root,
  );
  return geometry?.rows ?? 1;
}

/** One full drawing pass; returns the geometry used (null when the roll was empty). */
export function drawRoll(
  ctx: RollContext,
  picture: RollPicture,
): RollGeometry | null {
  const { width, height, options } = picture;
  if (options.drums === true) return drawDrumRoll(ctx, picture);
  const { notes } = picture;
  const under = picture.under ?? [];
  drawBackground(ctx, width, height);
  // The rows span every layer shown, so the other layers fit on the roll too.
  const own = picture.span ?? notes;
  const shown =
    under.length === 0 ? own : [...own, ...under.flatMap((l) => l.notes)];
  const geometry =
    options.edit === true
      ? rollGeometry(
          shown,
          options.bars,
          width,
          height,
          editMargin,
          48 + options.root,
        )
      : rollGeometry(shown, options.bars, width, height);
  if (geometry === null) {
    drawEmptyMessage(ctx);
    return null;
  }
  drawRows(ctx, rollRows(geometry, options), width);
  drawGrid(ctx, gridLines(geometry), height);
  for (const layer of under)
    drawUnderNotes(
      ctx,
      noteRects(geometry, layer.notes, layer.rgb, underAlpha),
    );
  drawNotes(ctx, noteRects(geometry, notes, picture.rgb));
  drawSelection(ctx, noteRects(geometry, notes), picture.selection);
  if (picture.position !== null)
    drawPlayhead(ctx, playheadX(geometry, picture.position), height);
  return geometry;
}

/** Outlines the selected notes' rectangles. */
function drawSelection(
  ctx: RollContext,
  rects: readonly NoteRect[],
  selection: readonly number[] = [],
): void {
  if (selection.length === 0) return;
  ctx.strokeStyle = rollStyle.selection;
  ctx.lineWidth = 1.5;
  for (const i of selection) {
    const rect = rects[i];
    if (rect !== undefined)
      ctx.strokeRect(rect.x, rect.y, rect.width, rect.height);
  }
}

// A drum pattern: eight labelled lane rows instead of pitches. Other layers are not
// drawn under it, since their pitches have no lane.
function drawDrumRoll(ctx: RollContext, picture: RollPicture): RollGeometry {
  const { width, height, options } = picture;
  drawBackground(ctx, width, height);
  const geometry = drumGeometry(options.bars, width, height);
  drawRows(
    ctx,
    drumRows(geometry),
    width,
    rollStyle.drumLabelFont,
    geometry.left,
  );
  drawGrid(ctx, gridLines(geometry), height);
  drawNotes(ctx, noteRects(geometry, laneNotes(picture.notes), picture.rgb));
  // Off-lane notes (an old document's) are not drawn, so each selected note is placed
  // on its lane on its own.
  const selected = (picture.selection ?? []).flatMap((i) => {
    const note = picture.notes[i];
    return note === undefined ? [] : laneNotes([note]);
  });
  drawSelection(
    ctx,
    noteRects(geometry, selected),
    selected.map((_, i) => i),
  );
  if (picture.position !== null)
    drawPlayhead(ctx, playheadX(geometry, picture.position), height);
  return geometry;
}
