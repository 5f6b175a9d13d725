import type { CliOptions } from "../cli/options";
import { mulberry32 } from "../music/seed";
import { defaultSettings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import { emptyStack } from "../state/stack";
import { planInStack } from "../ui/stackWorkflow";
import { builtinPattern, finishPattern, planGeneration } from "../ui/workflow";

// The page's own Generate, step by step as the app takes it, for checking the command
// against the page rather than against itself.

/**
 * What a click on Generate makes on a fresh page with the options as its settings (the
 * shape, when given, on the Shape row) and `seed` in the Seed field: the plan for an
 * empty stack, a lone chord part's progression drawn first from the seeded stream, then
 * the notes and name from the same stream.
 */
export function pageGenerate(
  given: Pick<CliOptions, "part" | "root" | "scale" | "bars" | "bpm"> &
    Partial<Pick<CliOptions, "shape">>,
  seed: number,
): PatternRecord {
  const settings = {
    ...defaultSettings,
    part: given.part,
    root: given.root,
    scale: given.scale,
    bars: given.bars,
    bpm: given.bpm,
    shape: given.shape ?? defaultSettings.shape,
  };
  const plan = planGeneration(settings, null, false, given.bpm);
  if (!plan.ok) throw new Error(plan.error);
  const stream = mulberry32(seed);
  const inStack = planInStack(plan, emptyStack, 0, true, stream);
  return finishPattern(inStack, builtinPattern(inStack, null, seed, stream));
}
