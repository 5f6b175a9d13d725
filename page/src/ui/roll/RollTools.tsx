import { gridIds, type GridId } from "../../music/grid";
import type { RollMode } from "../../state/document";

/** Properties of the roll's tool row. */
export interface RollToolsProps {
  mode: RollMode;
  onMode: (mode: RollMode) => void;
  grid: GridId;
  onGrid: (grid: GridId) => void;
  /** Widens the edited roll (a factor above 1), narrows it, or fits the whole pattern (null). */
  onZoom: (factor: number | null) => void;
  /** Whether the velocity lane shows under the edited roll, and its switch. */
  lane: boolean;
  onLane: (shown: boolean) => void;
}

/** Above the roll: the pencil that switches between dragging the file and editing notes (key E), and the edit grid. */
export function RollTools({
  mode,
  onMode,
  grid,
  onGrid,
  onZoom,
  lane,
  onLane,
}: RollToolsProps) {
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
      {editing && (
        <>
          <button
            type="button"
            aria-label="Zoom out"
            onClick={() => onZoom(0.5)}
          >
            −
          </button>
          <button type="button" aria-label="Zoom in" onClick={() => onZoom(2)}>
            +
          </button>
          <button
            type="button"
            aria-label="Fit the pattern"
            onClick={() => onZoom(null)}
          >
            fit
          </button>
          <button
            type="button"
            aria-pressed={lane}
            className={lane ? "on" : undefined}
            onClick={() => onLane(!lane)}
          >
            Velocities
          </button>
        </>
      )}
    </div>
  );
}
