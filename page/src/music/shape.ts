// The Shape controls steer a generator without drawing a new idea: each control moves
// thresholds and amounts inside the part's generator while its random draws stay the
// same, so a seed turned busier or higher is still recognisably the same pattern.

/** The five Shape controls of a pattern: four amounts 0..1 and a register in whole octaves. */
export interface Shape {
  /** How many notes or hits per bar. */
  density: number;
  /** Rhythmic and melodic variety: syncopation, different steps, fills, octave jumps. */
  complexity: number;
  /** Octaves up or down, −2..+2. */
  register: number;
  /** Note length from staccato to legato. */
  gate: number;
  /** Velocity contrast between accented and plain notes. */
  accent: number;
}

/** The control ids in the order the Shape row shows them. */
export const shapeControls = [
  "density",
  "complexity",
  "register",
  "gate",
  "accent",
] as const;

/** One of the five control ids. */
export type ShapeControl = (typeof shapeControls)[number];

/** Labels of the controls on the Shape row. */
export const shapeLabels: Readonly<Record<ShapeControl, string>> = {
  density: "Density",
  complexity: "Complexity",
  register: "Register",
  gate: "Gate",
  accent: "Accent",
};

/** The shape every generator had before the controls existed: it gives exactly the same notes. */
export const defaultShape: Readonly<Shape> = {
  density: 0.5,
  complexity: 0.5,
  register: 0,
  gate: 0.5,
  accent: 0.5,
};

/** The register's range in octaves. */
export const minRegister = -2;
/** The register's range in octaves. */
export const maxRegister = 2;

/** Whether a value is an amount control's value: a finite number 0..1. */
function isAmount(value: unknown): value is number {
  return (
    typeof value === "number" &&
    Number.isFinite(value) &&
    value >= 0 &&
    value <= 1
  );
}

/** Whether a value is a register: a whole number of octaves −2..+2. */
export function isRegister(value: unknown): value is number {
  return (
    Number.isInteger(value) &&
    (value as number) >= minRegister &&
    (value as number) <= maxRegister
  );
}

/** Whether a value is valid for a control: isShapeValue("register", 1) is true, isShapeValue("gate", 1.5) false. */
export function isShapeValue(control: ShapeControl, value: unknown): boolean {
  return control === "register" ? isRegister(value) : isAmount(value);
}

/**
 * A stored shape read member by member: a missing shape, or any member out of range or of
 * the wrong type, reads as that control's default, so an old or damaged document plays
 * as it did.
 */
export function readShape(value: unknown): Shape {
  const stored =
    typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : {};
  const shape = { ...defaultShape };
  for (const control of shapeControls) {
    const member = stored[control];
    if (isShapeValue(control, member)) shape[control] = member as number;
  }
  return shape;
}

/** Whether every control is at its default, where generators give their original notes. */
export function isDefaultShape(shape: Shape): boolean {
  return shapeControls.every(
    (control) => shape[control] === defaultShape[control],
  );
}

/**
 * A value placed on three points of a control's travel: `atZero` at 0, exactly `atHalf` at
 * the default 0.5, `atOne` at 1, straight lines between. along(0.75, 0, 0.6, 1) is 0.8.
 */
export function along(
  amount: number,
  atZero: number,
  atHalf: number,
  atOne: number,
): number {
  if (amount < 0.5) return atZero + (atHalf - atZero) * 2 * amount;
  return atHalf + (atOne - atHalf) * 2 * (amount - 0.5);
}

/** How far a control is turned down from its default, 0..1: below(0.25) is 0.5, below(0.8) is 0. */
export function below(amount: number): number {
  return Math.max(0, (0.5 - amount) * 2);
}

/** How far a control is turned up from its default, 0..1: above(0.75) is 0.5, above(0.2) is 0. */
export function above(amount: number): number {
  return Math.max(0, (amount - 0.5) * 2);
}
