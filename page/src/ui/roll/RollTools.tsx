import { gridIds, type GridId } from "../../music/grid";
import type { RollMode } from "../../state/document";

/** Properties of the roll's tool row. */
export interface RollToolsProps {
  mode: RollMode;
  onMode: (mode: RollMode) => void;
  grid: GridId;
  onGrid: (grid: GridId) => void;
}

/** Above the roll: the pencil that switches between dragging the file and editing notes (key E), and the edit grid. */
export function RollTools({ mode, onMode, grid, onGrid }: RollToolsProps) {
  const editing = mode === "edit";
  return (
    <div className="roll-tools">
      <button
        type="button"
        aria-label="Edit notes"
        aria-pressed={editing}
        title="Edit notes (E)"
        className={editing ? "on" : undefined}
        onClick={() => onMode(editing ? "drag" : "edit")}
      >
        ✎ Edit
      </button>
      <label htmlFor="grid">Grid</label>
      <select
        id="grid"
        value={grid}
        disabled={!editing}
        onChange={(event) => onGrid(event.target.value as GridId)}
      >
        {gridIds.map((id) => (
          <option key={id} value={id}>
            {id}
          </option>
        ))}
      </select>
    </div>
  );
}
