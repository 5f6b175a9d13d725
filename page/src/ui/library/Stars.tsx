import { maxRating } from "../../library/libraryItem";

const starValues = Array.from({ length: maxRating }, (_, i) => i + 1);

/** Properties of a star rating control. */
export interface StarsProps {
  /** The group's accessible name. */
  label: string;
  value: number;
  onChange: (rating: number) => void;
  disabled?: boolean;
}

/** Five stars; a press sets that many, a press on the star already set clears the rating. */
export function Stars({
  label,
  value,
  onChange,
  disabled = false,
}: StarsProps) {
  return (
    <div className="stars" role="group" aria-label={label}>
      {starValues.map((stars) => (
        <button
          key={stars}
          type="button"
          className={stars <= value ? "on" : undefined}
          aria-label={stars === 1 ? "1 star" : `${stars} stars`}
          aria-pressed={stars <= value}
          disabled={disabled}
          onClick={() => onChange(stars === value ? 0 : stars)}
        >
          ★
        </button>
      ))}
    </div>
  );
}
