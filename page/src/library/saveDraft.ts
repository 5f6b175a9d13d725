import type { ExportScope, Settings } from "../state/document";
import {
  selectedPattern,
  stackName,
  swingStack,
  type StackRecord,
} from "../state/stack";
import { stackExport } from "../ui/stackWorkflow";
import {
  cleanTags,
  libraryItemText,
  makeLibraryItem,
  maxRating,
} from "./libraryItem";

/** The save form as the user fills it in: tags as typed, comma-separated. */
export interface SaveDraft {
  name: string;
  tags: string;
  rating: number;
  scope: ExportScope;
}

/** What librarySave is handed: the item's text, its MIDI bytes and the name its files are named from. */
export interface LibrarySaveFiles {
  itemText: string;
  midi: Uint8Array<ArrayBuffer>;
  name: string;
}

/** Why there is nothing to save, when there is not. */
export const nothingToSaveError =
  "There is no pattern yet, so there is nothing to save to the library.";
export const nothingSoundsError =
  "No layer of the stack sounds, so there is nothing to save to the library.";

/** What the form saves: the whole stack only when there is more than one layer to choose from. */
export function savedScope(
  stack: StackRecord,
  scope: ExportScope,
): ExportScope {
  return stack.layers.length > 1 ? scope : "part";
}

/** The name the form starts with: the stack's for the whole stack, else the selected pattern's. */
export function defaultSaveName(
  stack: StackRecord,
  scope: ExportScope,
): string {
  if (savedScope(stack, scope) === "stack") return stackName(stack);
  return selectedPattern(stack)?.name ?? "";
}

/** A fresh form: the name of what Save .mid hands over now, no tags, unrated. */
export function initialDraft(
  stack: StackRecord,
  scope: ExportScope,
): SaveDraft {
  return { name: defaultSaveName(stack, scope), tags: "", rating: 0, scope };
}

/** The tags of a comma-separated text: " dark, 303,,Dark " gives ["dark", "303"]. */
export function tagsOfText(text: string): string[] {
  return cleanTags(text.split(","));
}

/** A list of tags as the form shows it. */
export function tagsText(tags: readonly string[]): string {
  return tags.join(", ");
}

/** A rating brought to a whole number of stars, 0 to 5. */
export function clampRating(rating: number): number {
  return Number.isFinite(rating)
    ? Math.min(maxRating, Math.max(0, Math.round(rating)))
    : 0;
}

/**
 * The files of a save: the pattern or stack as the page holds it (straight, with the
 * swing beside it), its MIDI bytes exactly as Save .mid writes them, the name trimmed
 * (the default name when left empty). An error when there is nothing to save.
 */
export function librarySaveFiles(
  stack: StackRecord,
  settings: Pick<Settings, "swing" | "shape">,
  bpm: number,
  draft: SaveDraft,
  savedAt: Date,
): LibrarySaveFiles | { error: string } {
  const pattern = selectedPattern(stack);
  if (pattern === null) return { error: nothingToSaveError };
  const scope = savedScope(stack, draft.scope);
  const file = stackExport(swingStack(stack, settings.swing), scope, bpm);
  if (file === null) return { error: nothingSoundsError };
  const name = draft.name.trim() || defaultSaveName(stack, scope);
  const item = makeLibraryItem(scope === "stack" ? { stack } : { pattern }, {
    name,
    tags: tagsOfText(draft.tags),
    rating: clampRating(draft.rating),
    bpm,
    swing: settings.swing,
    shape: settings.shape,
    savedAt,
  });
  return { itemText: libraryItemText(item), midi: file.bytes, name };
}
