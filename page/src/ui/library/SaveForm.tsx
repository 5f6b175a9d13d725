import { useState } from "react";
import {
  defaultSaveName,
  initialDraft,
  type SaveDraft,
} from "../../library/saveDraft";
import type { ExportScope } from "../../state/document";
import type { StackRecord } from "../../state/stack";
import { Stars } from "./Stars";

const scopes: readonly { value: ExportScope; label: string }[] = [
  { value: "stack", label: "Whole stack" },
  { value: "part", label: "Selected part" },
];

/** Properties of the save form. */
export interface SaveFormProps {
  stack: StackRecord;
  /** The choice it starts with: what Save .mid hands over now. */
  scope: ExportScope;
  busy: boolean;
  onSave: (draft: SaveDraft) => void;
  onCancel: () => void;
}

/** Name, tags, rating and, with more than one layer, whole stack or selected part. */
export function SaveForm({
  stack,
  scope,
  busy,
  onSave,
  onCancel,
}: SaveFormProps) {
  const [draft, setDraft] = useState(() => initialDraft(stack, scope));
  // The name follows the choice of what to save until the user types one.
  const [named, setNamed] = useState(false);
  const change = (changes: Partial<SaveDraft>) =>
    setDraft((current) => ({ ...current, ...changes }));
  return (
    <form
      className="lib-save"
      aria-label="Save to library"
      onSubmit={(event) => {
        event.preventDefault();
        if (!busy) onSave(draft);
      }}
    >
      <label htmlFor="lib-name">Name</label>
      <input
        id="lib-name"
        value={draft.name}
        autoFocus
        onChange={(event) => {
          setNamed(true);
          change({ name: event.target.value });
        }}
      />
      <label htmlFor="lib-tags">Tags</label>
      <input
        id="lib-tags"
        value={draft.tags}
        placeholder="dark, 303, intro"
        onChange={(event) => change({ tags: event.target.value })}
      />
      <label>Rating</label>
      <Stars
        label="Rating"
        value={draft.rating}
        onChange={(rating) => change({ rating })}
      />
      {stack.layers.length > 1 && (
        <div className="seg" role="group" aria-label="What to save">
          {scopes.map((choice) => (
            <button
              key={choice.value}
              type="button"
              aria-pressed={draft.scope === choice.value}
              className={draft.scope === choice.value ? "on" : undefined}
              onClick={() =>
                change({
                  scope: choice.value,
                  ...(named
                    ? {}
                    : { name: defaultSaveName(stack, choice.value) }),
                })
              }
            >
              {choice.label}
            </button>
          ))}
        </div>
      )}
      <div className="lib-form-btns">
        <button type="submit" className="primary" disabled={busy}>
          Save
        </button>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </form>
  );
}
