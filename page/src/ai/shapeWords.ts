import { shapeControls, type Shape, type ShapeControl } from "../music/shape";

// The Shape controls in a producer's words for the AI, which cannot read the generators'
// thresholds: only a control turned clearly away from its default is named, so a shape
// near the default adds nothing to the prompt.

/** The four controls that are amounts 0..1. */
type AmountControl = Exclude<ShapeControl, "register">;

/** What an amount control is called when turned down and when turned up. */
const amountWords: Readonly<
  Record<AmountControl, { low: string; high: string }>
> = {
  density: { low: "sparse", high: "dense" },
  complexity: { low: "simple and on the beat", high: "syncopated and varied" },
  gate: { low: "staccato", high: "legato" },
  accent: { low: "even velocities", high: "strong accents" },
};

/** An amount up to this is named as turned down. */
const namedBelow = 0.4;
/** An amount from this is named as turned up. */
const namedAbove = 0.6;
/** An amount within this of either end is named with "very". */
const veryFar = 0.1;

/** An amount in words: amountInWords("gate", 0.95) is "very legato", ("gate", 0.5) is "". */
function amountInWords(control: AmountControl, amount: number): string {
  const { low, high } = amountWords[control];
  if (amount <= veryFar) return `very ${low}`;
  if (amount >= 1 - veryFar) return `very ${high}`;
  if (amount <= namedBelow) return low;
  if (amount >= namedAbove) return high;
  return "";
}

const octaveCounts = ["", "one octave", "two octaves"];

/** A register in words: registerInWords(-2) is "two octaves down", registerInWords(0) is "". */
function registerInWords(octaves: number): string {
  if (octaves === 0) return "";
  return `${octaveCounts[Math.abs(octaves)]} ${octaves > 0 ? "up" : "down"}`;
}

/**
 * The controls away from their defaults in words, in the Shape row's order and joined by
 * ", "; "" for a shape at or near the default. shapeWords({ density: 0.8, complexity:
 * 0.5, register: 1, gate: 0.05, accent: 0.5 }) is "dense, one octave up, very staccato".
 */
export function shapeWords(shape: Shape): string {
  return shapeControls
    .map((control) =>
      control === "register"
        ? registerInWords(shape.register)
        : amountInWords(control, shape[control]),
    )
    .filter((words) => words !== "")
    .join(", ");
}
