import type { ExportScope } from "../../state/document";

const choices: readonly { value: ExportScope; label: string }[] = [
  { value: "stack", label: "Whole stack" },
  { value: "part", label: "Selected part" },
];

/** Properties of the export toggle. */
export interface ExportToggleProps {
  value: ExportScope;
  onChange: (scope: ExportScope) => void;
}

/** Two pressed-or-not buttons that choose what Save and the drag hand over. */
export function ExportToggle({ value, onChange }: ExportToggleProps) {
  return (
    <div className="seg" role="group" aria-label="Save and drag">
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          aria-pressed={value === choice.value}
          className={value === choice.value ? "on" : undefined}
          onClick={() => onChange(choice.value)}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}
