import { sameNotes } from "../music/notes";
import { isDrumPart, type PartId } from "../music/parts";
import { mulberry32 } from "../music/seed";
import {
  maxRegister,
  minRegister,
  readShape,
  type Shape,
  type ShapeControl,
} from "../music/shape";
import type { Settings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import {
  replaceSelected,
  selectedPattern,
  type StackRecord,
} from "../state/stack";
import type { KnobMotion } from "./preview/knobMath";
import { planInStack, progressionAfter } from "./stackWorkflow";
import {
  builtinPattern,
  finishPattern,
  planGeneration,
  seedFromField,
  type GenerationPlan,
} from "./workflow";

// The Shape row's decisions: how its knobs map to the controls, which pattern a turn
// reshapes and with which seed, and which turns make one undo step together.

/** The controls a drum map has no use for: it has no register, and its hits are one-shots. */
export const drumsIgnore: readonly ShapeControl[] = ["register", "gate"];

/** The title of a Shape knob that does not apply to drums: "Gate does not apply to drums". */
export function drumsIgnoreNote(label: string): string {
  return `${label} does not apply to drums`;
}

/** Whether a control does nothing for a part: shapeControlIgnored("register", "drums") is true. */
export function shapeControlIgnored(
  control: ShapeControl,
  part: PartId,
): boolean {
  return isDrumPart(part) && drumsIgnore.includes(control);
}

/** The register's whole octaves the knob steps through: 4, from −2 to +2. */
export const registerSteps = maxRegister - minRegister;

/** A control's value as its knob's 0..1 position: knobFromShape("register", 1) is 0.75, knobFromShape("gate", 0.3) is 0.3. */
export function knobFromShape(control: ShapeControl, value: number): number {
  if (control !== "register") return value;
  return (value - minRegister) / registerSteps;
}

/**
 * The steps a control's knob moves between: whole octaves for the register, hundredths
 * (what the knob shows) for the amounts, so a stored shape reads as shown.
 */
export function shapeKnobSteps(control: ShapeControl): number {
  return control === "register" ? registerSteps : 100;
}

/** A knob's position as the control's value: shapeFromKnob("register", 0.74) is 1, shapeFromKnob("gate", 0.3) is 0.3. */
export function shapeFromKnob(control: ShapeControl, knob: number): number {
  if (control === "register")
    return Math.round(minRegister + knob * registerSteps);
  return knob;
}

/** The register knob's text from its position: "+1 oct", "0 oct", "−2 oct". */
export function formatRegister(knob: number): string {
  const octaves = shapeFromKnob("register", knob);
  if (octaves > 0) return `+${octaves} oct`;
  if (octaves < 0) return `\u2212${-octaves} oct`;
  return "0 oct";
}

/** The status when a Shape knob meets an AI pattern. */
export const aiKeepsNotesStatus =
  "AI patterns keep their notes; the Shape applies to the next Generate.";

/** The status when a Shape knob meets a pattern stored before patterns had seeds. */
export const noSeedKeepsNotesStatus =
  "This pattern has no seed to remake it from; the Shape applies to the next Generate.";

/** The status after a Shape knob reshaped the selected pattern. */
export const reshapedStatus =
  "Pattern reshaped. Drag the piano roll into your DAW.";

/**
 * What a turned Shape knob does to the selected pattern: reshape it from a seed, or leave
 * its notes (no pattern, an AI one, one stored before seeds) with a status to show (null
 * without a pattern), or an error for a Seed field holding no seed. The Seed field's seed
 * wins, as it does for Generate; with the field empty the pattern's own seed is used.
 */
export type ReshapeSeed =
  | { kind: "seed"; seed: number }
  | { kind: "keep"; status: string | null }
  | { kind: "error"; error: string };

/** The seed a Shape knob reshapes `pattern` from, or why it leaves the notes alone. */
export function reshapeSeed(
  pattern: Pick<PatternRecord, "seed" | "ai"> | null,
  seedText: string,
): ReshapeSeed {
  if (pattern === null) return { kind: "keep", status: null };
  if (pattern.ai === true) return { kind: "keep", status: aiKeepsNotesStatus };
  if (pattern.seed === undefined)
    return { kind: "keep", status: noSeedKeepsNotesStatus };
  if (seedText.trim() === "") return { kind: "seed", seed: pattern.seed };
  const chosen = seedFromField(seedText);
  return chosen.ok
    ? { kind: "seed", seed: chosen.seed }
    : { kind: "error", error: chosen.error };
}

/**
 * What Generate would ask for to make `pattern` again with `shape`: its own part, key,
 * scale and length, the settings' idea, key forcing and kick, and never a keep mode, so
 * the pattern being reshaped is not merged into its own new notes.
 */
export function reshapePlan(
  settings: Settings,
  pattern: PatternRecord,
  shape: Shape,
  bpm: number,
): GenerationPlan {
  const { part, root, scale, bars } = pattern;
  const asked = { ...settings, part, root, scale, bars, shape };
  const plan = planGeneration({ ...asked, lock: "none" }, pattern, false, bpm);
  // A plan that is not a variation always succeeds.
  if (!plan.ok) throw new Error(plan.error);
  return plan;
}

/**
 * Where a remade pattern's chords come from, as when it was first made: "alone", as a
 * part made on its own (a part that draws chords draws them from its seed's stream
 * before its notes; the others follow none), or "stack", the stack's progression, as a
 * part made beside other layers or remade by "New progression".
 */
export type ReplayChords = "alone" | "stack";

/**
 * The stack with its selected layer made again from `seed` with `shape`, in its own
 * part, key, scale and length, its chords as `chords` says. A lone layer leaves the stack
 * the progression it follows, as Generate does; other layers keep theirs.
 */
export function reshapedStack(
  stack: StackRecord,
  settings: Settings,
  shape: Shape,
  seed: number,
  bpm: number,
  chords: ReplayChords,
): StackRecord {
  const pattern = selectedPattern(stack);
  if (pattern === null) return stack;
  const plan = reshapePlan(settings, pattern, shape, bpm);
  const stream = mulberry32(seed);
  const fellows = chords === "stack" ? 1 : 0;
  const inStack = planInStack(plan, stack, fellows, true, stream);
  const made = builtinPattern(inStack, null, seed, stream);
  const finished = finishPattern(inStack, made);
  const progression =
    stack.layers.length > 1
      ? stack.progression
      : progressionAfter(stack, inStack, finished);
  return { ...replaceSelected(stack, finished), progression };
}

/**
 * The chords that make the selected pattern again from its own `seed` and shape, so a
 * knob reshapes the idea it holds: Generate's choice for it now ("stack" beside other
 * layers, else "alone") when that gives its notes, else the other when that does, else
 * Generate's (an edited pattern, a variation, a kept merge, or another seed).
 */
export function replayChords(
  stack: StackRecord,
  settings: Settings,
  seed: number,
  bpm: number,
): ReplayChords {
  const pattern = selectedPattern(stack);
  const generate: ReplayChords = stack.layers.length > 1 ? "stack" : "alone";
  if (pattern === null || pattern.seed !== seed) return generate;
  const other: ReplayChords = generate === "stack" ? "alone" : "stack";
  const shape = readShape(pattern.shape);
  for (const chords of [generate, other]) {
    const again = reshapedStack(stack, settings, shape, seed, bpm, chords);
    if (sameNotes(selectedPattern(again)?.notes ?? [], pattern.notes))
      return chords;
  }
  return generate;
}

/** How long wheel and key steps on one knob may lie apart and still make one undo step, in ms. */
export const shapeBurstMs = 400;

/** One knob gesture: its control, how it turns, its last change and the stack that left. */
export interface ShapeGesture {
  control: ShapeControl;
  motion: KnobMotion;
  /** When its last change came, in ms. */
  at: number;
  /** The stack its last change left: any other change to the stack ends the gesture. */
  stack: StackRecord;
  /** Whether a drag's press was released. */
  released: boolean;
  /** The chords the gesture remakes the pattern with, found at its first change. */
  chords: ReplayChords;
}

/**
 * Whether a knob change at `at` belongs to the gesture `last`, replacing the stack it left
 * instead of making a new undo step: a drag until its release, wheel and key steps while
 * they follow each other within shapeBurstMs, never a reset. Turning another knob, or
 * any other change to the stack (an undo, a new layer), starts a new gesture.
 */
export function continuesGesture(
  last: ShapeGesture | null,
  control: ShapeControl,
  motion: KnobMotion,
  at: number,
  stack: StackRecord,
): boolean {
  if (last === null || last.stack !== stack) return false;
  if (last.control !== control || last.motion !== motion) return false;
  if (motion === "drag") return !last.released;
  return motion === "step" && at - last.at <= shapeBurstMs;
}

/** One knob change on the Shape row: which control, how it was turned, and when, in ms. */
export interface ShapeTurn {
  control: ShapeControl;
  motion: KnobMotion;
  at: number;
}

/**
 * What one knob change makes of the stack: the stack with its selected layer remade from
 * `seed` with `shape`, whether it replaces what the gesture `last` made (else it is a new
 * undo step), and the gesture it leaves. The chords are found at a gesture's first change
 * (replayChords) and kept for the rest of it.
 */
export function reshapeStep(
  last: ShapeGesture | null,
  turn: ShapeTurn,
  stack: StackRecord,
  settings: Settings,
  shape: Shape,
  seed: number,
  bpm: number,
): { stack: StackRecord; continues: boolean; gesture: ShapeGesture } {
  const { control, motion, at } = turn;
  const continues =
    last !== null && continuesGesture(last, control, motion, at, stack);
  const chords = continues
    ? last.chords
    : replayChords(stack, settings, seed, bpm);
  const next = reshapedStack(stack, settings, shape, seed, bpm, chords);
  const gesture = { ...turn, stack: next, released: false, chords };
  return { stack: next, continues, gesture };
}
