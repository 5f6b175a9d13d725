import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { isDrumPart } from "../../music/parts";
import type { PatternRecord } from "../../state/pattern";
import { editStep, gridBeats, type GridId } from "../../music/grid";
import {
  addNote,
  clickSelection,
  dragVelocity,
  dragBeats,
  dragResizeBeats,
  dragRows,
  eraseSelection,
  freshMemory,
  moveSelection,
  rectSelection,
  remembered,
  resizeSelection,
  rowUnit,
  toggleDrumHit,
  velocityLine,
  type Clip,
  type Edit,
  type NoteMemory,
  type Selection,
} from "./noteEditing";
import { applyEditKey, editKeyAction } from "./noteEditingKeys";
import type { RollEditing } from "./PianoRoll";
import type { RollPress, RollTarget } from "./rollPointer";
import type { LanePoint, VelocityLaneProps } from "./VelocityLane";

/** The velocity lane's handlers. */
export type LaneEditing = Pick<
  VelocityLaneProps,
  "onPress" | "onDrag" | "onRelease"
>;

/** One press on the velocity lane: on a stem, or between stems to draw a line. */
interface LaneGesture {
  start: LanePoint;
  stem: number;
  base: PatternRecord;
  selection: Selection;
}

/** What the roll's editing needs of the screen. */
export interface RollEditingInput {
  /** The selected layer's pattern; null leaves nothing to edit. */
  pattern: PatternRecord | null;
  grid: GridId;
  /** "Force notes into the key": added and moved notes keep to scale tones. */
  force: boolean;
  /** The playhead's beat while the preview plays, else null: paste goes there. */
  playhead: () => number | null;
  /** Takes a finished edit's pattern as one undo step of the stack. */
  commit: (pattern: PatternRecord) => void;
}

/** One press, from its start to its release. */
interface Gesture {
  start: RollPress;
  target: RollTarget;
  base: PatternRecord;
  /** The notes the drag moves or resizes, or the selection a rectangle adds to. */
  selection: Selection;
}

/**
 * The roll's edit mode: the selection, the clipboard and the remembered length and
 * velocity, and the handlers that turn presses, drags, releases and keys into edits.
 * A drag shows its result as it goes and commits it once, at the release.
 */
export function useRollEditing(input: RollEditingInput): {
  editing: RollEditing | undefined;
  lane: LaneEditing | undefined;
  shown: PatternRecord | null;
} {
  const { pattern, grid, force } = input;
  const [selection, setSelection] = useState<Selection>([]);
  const [clip, setClip] = useState<Clip | null>(null);
  const [draft, setDraft] = useState<Edit | null>(null);
  const memory = useRef<NoteMemory>(freshMemory(gridBeats[grid]));
  const gesture = useRef<Gesture | null>(null);
  const laneGesture = useRef<LaneGesture | null>(null);
  const committed = useRef<PatternRecord | null>(null);

  // Another layer, an undo or a new pattern: the indices no longer mean the same notes.
  useEffect(() => {
    if (pattern !== committed.current) setSelection([]);
  }, [pattern]);

  if (pattern === null)
    return { editing: undefined, lane: undefined, shown: null };

  const commit = (edit: Edit) => {
    setSelection(edit.selection);
    if (edit.pattern === pattern) return;
    committed.current = edit.pattern;
    input.commit(edit.pattern);
  };

  const dragged = (g: Gesture, press: RollPress): Edit => {
    const step = editStep(grid, press.alt);
    const raw = press.at.beat - g.start.at.beat;
    const grabbed = g.base.notes[g.target.index];
    if (g.target.kind === "empty") {
      const rect = {
        beats: [g.start.at.beat, press.at.beat] as const,
        pitches: [g.start.at.pitch, press.at.pitch] as const,
      };
      const base = press.shift ? g.selection : [];
      return { pattern: g.base, selection: rectSelection(g.base, rect, base) };
    }
    if (g.target.kind === "edge")
      return resizeSelection(
        g.base,
        g.selection,
        dragResizeBeats(grabbed, raw, step),
      );
    const unit = rowUnit(g.base, force);
    const rows = dragRows(g.base, g.start.at.pitch, press.at.pitch, unit);
    const beats = dragBeats(grabbed, raw, step);
    return moveSelection(g.base, g.selection, { beats, step, rows, unit });
  };

  const clicked = (g: Gesture, press: RollPress): Edit => {
    const drums = isDrumPart(g.base.part);
    if (drums && (g.target.kind === "empty" || !press.shift))
      return toggleDrumHit(g.base, press.at, memory.current.velocity);
    if (g.target.kind === "empty") {
      const step = editStep(grid, press.alt);
      return addNote(g.base, press.at, { step, memory: memory.current, force });
    }
    return {
      pattern: g.base,
      selection: clickSelection(selection, g.target.index, press.shift),
    };
  };

  const editing: RollEditing = {
    selection: draft?.selection ?? selection,
    span: pattern.notes,
    onPress: (press, target) => {
      const grabbedSelected = selection.includes(target.index);
      const moves = target.kind !== "empty" && !grabbedSelected;
      gesture.current = {
        start: press,
        target,
        base: pattern,
        selection: moves ? [target.index] : selection,
      };
    },
    onDrag: (press) => {
      const g = gesture.current;
      if (g !== null) setDraft(dragged(g, press));
    },
    onRelease: (press, moved) => {
      const g = gesture.current;
      gesture.current = null;
      setDraft(null);
      if (g === null) return;
      const edit = moved ? dragged(g, press) : clicked(g, press);
      if (moved && g.target.kind === "edge") {
        const resized = edit.pattern.notes[edit.selection[0]];
        if (resized !== undefined) memory.current = remembered(resized);
      }
      commit(edit);
    },
    onErase: (index) => commit(eraseSelection(pattern, [index])),
    onKeyDown: (event: KeyboardEvent<HTMLCanvasElement>) => {
      const action = editKeyAction(event);
      if (action === null) return;
      event.preventDefault();
      const context = {
        step: gridBeats[grid],
        force,
        playhead: input.playhead() ?? undefined,
      };
      const next = applyEditKey({ pattern, selection, clip }, action, context);
      setClip(next.clip);
      commit(next);
    },
  };
  const shaped = (g: LaneGesture, point: LanePoint): Edit =>
    g.stem >= 0
      ? dragVelocity(g.base, g.selection, g.stem, point.velocity)
      : velocityLine(g.base, g.start, point, g.selection);
  const lane: LaneEditing = {
    onPress: (point, stem) => {
      const g = { start: point, stem, base: pattern, selection };
      laneGesture.current = g;
      setDraft(shaped(g, point));
    },
    onDrag: (point) => {
      const g = laneGesture.current;
      if (g !== null) setDraft(shaped(g, point));
    },
    onRelease: (point) => {
      const g = laneGesture.current;
      laneGesture.current = null;
      setDraft(null);
      if (g === null) return;
      const edit = shaped(g, point);
      const stem = edit.pattern.notes[g.stem];
      if (stem !== undefined) memory.current = remembered(stem);
      commit(edit);
    },
  };
  return { editing, lane, shown: draft?.pattern ?? pattern };
}
