/** Properties of the button bar. */
export interface ButtonBarProps {
  busy: boolean;
  previewing: boolean;
  canPreview: boolean;
  canSave: boolean;
  canUndo: boolean;
  canRedo: boolean;
  onGenerate: () => void;
  onVariation: () => void;
  onPreview: () => void;
  onSave: () => void;
  onUndo: () => void;
  onRedo: () => void;
}

/** Generate, Variation, Preview and Save, with Undo and Redo at the right end. */
export function ButtonBar(props: ButtonBarProps) {
  return (
    <div className="btns top">
      <button
        type="button"
        className="primary"
        disabled={props.busy}
        onClick={props.onGenerate}
      >
        {props.busy ? "Generating…" : "Generate"}
      </button>
      <button type="button" disabled={props.busy} onClick={props.onVariation}>
        Variation
      </button>
      <button
        type="button"
        disabled={!props.canPreview}
        onClick={props.onPreview}
      >
        {props.previewing ? "■ Stop" : "▶ Preview"}
      </button>
      <button type="button" disabled={!props.canSave} onClick={props.onSave}>
        Save .mid…
      </button>
      <span className="undo">
        <button
          type="button"
          className="icon"
          title="Undo (⌘Z / Ctrl+Z)"
          aria-label="Undo"
          disabled={!props.canUndo}
          onClick={props.onUndo}
        >
          ↶
        </button>
        <button
          type="button"
          className="icon"
          title="Redo (⇧⌘Z / Ctrl+Shift+Z)"
          aria-label="Redo"
          disabled={!props.canRedo}
          onClick={props.onRedo}
        >
          ↷
        </button>
      </span>
    </div>
  );
}
