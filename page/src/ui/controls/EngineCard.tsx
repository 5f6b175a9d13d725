import type { ReactNode } from "react";
import type { EngineId } from "../../state/document";

/** The engines the Engine menu offers, in menu order. */
export const engineChoices: readonly { value: EngineId; label: string }[] = [
  { value: "builtin", label: "Built-in generator" },
  { value: "key", label: "AI with your own API key" },
];

/** The engine in force: the stored one when the menu offers it, else the built-in generator. */
export function offeredEngine(engine: EngineId): EngineId {
  return engineChoices.some((choice) => choice.value === engine)
    ? engine
    : "builtin";
}

/** Properties of the engine card. */
export interface EngineCardProps {
  engine: EngineId;
  onEngine: (engine: EngineId) => void;
  /** The AI controls, given only while the engine is "key". */
  children?: ReactNode;
}

/** The second card: the Engine menu, followed by the AI controls while the engine is "key". */
export function EngineCard({ engine, onEngine, children }: EngineCardProps) {
  return (
    <div className="card">
      <label htmlFor="engine">Engine</label>
      <select
        id="engine"
        value={engine}
        onChange={(event) => onEngine(event.target.value as EngineId)}
      >
        {engineChoices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
      {children}
    </div>
  );
}
