import type { LibraryQuery, LibrarySort } from "../../library/libraryQuery";
import { noteNames } from "../../music/notes";
import {
  barChoices,
  partIds,
  partLabels,
  type PartId,
} from "../../music/parts";
import { scaleIds, scaleLabels, type ScaleId } from "../../music/scales";
import { maxRating } from "../../library/libraryItem";

/** Properties of the search and filter bar. */
export interface LibraryQueryBarProps {
  query: LibraryQuery;
  onQuery: (changes: Partial<LibraryQuery>) => void;
}

const sorts: readonly { value: LibrarySort; label: string }[] = [
  { value: "date", label: "Newest first" },
  { value: "name", label: "Name" },
  { value: "rating", label: "Rating" },
];

const ratings = Array.from({ length: maxRating }, (_, i) => i + 1);

/** A menu value as a filter: "" is no filter. */
function numberOr(value: string): number | undefined {
  return value === "" ? undefined : Number(value);
}

function textOr<T extends string>(value: string): T | undefined {
  return value === "" ? undefined : (value as T);
}

/** The text search over names and tags, a menu per filter, and the order. */
export function LibraryQueryBar({ query, onQuery }: LibraryQueryBarProps) {
  return (
    <div className="lib-query">
      <input
        type="search"
        aria-label="Search"
        placeholder="Search names and tags"
        value={query.text}
        onChange={(event) => onQuery({ text: event.target.value })}
      />
      <div className="lib-filters">
        <select
          aria-label="Part"
          value={query.part ?? ""}
          onChange={(event) =>
            onQuery({ part: textOr<PartId>(event.target.value) })
          }
        >
          <option value="">All parts</option>
          {partIds.map((part) => (
            <option key={part} value={part}>
              {partLabels[part]}
            </option>
          ))}
        </select>
        <select
          aria-label="Key"
          value={query.root ?? ""}
          onChange={(event) => onQuery({ root: numberOr(event.target.value) })}
        >
          <option value="">Any key</option>
          {noteNames.map((name, root) => (
            <option key={name} value={root}>
              {name}
            </option>
          ))}
        </select>
        <select
          aria-label="Scale"
          value={query.scale ?? ""}
          onChange={(event) =>
            onQuery({ scale: textOr<ScaleId>(event.target.value) })
          }
        >
          <option value="">Any scale</option>
          {scaleIds.map((scale) => (
            <option key={scale} value={scale}>
              {scaleLabels[scale]}
            </option>
          ))}
        </select>
        <select
          aria-label="Bars"
          value={query.bars ?? ""}
          onChange={(event) => onQuery({ bars: numberOr(event.target.value) })}
        >
          <option value="">Any length</option>
          {barChoices.map((bars) => (
            <option key={bars} value={bars}>
              {bars} bars
            </option>
          ))}
        </select>
        <select
          aria-label="Minimum rating"
          value={query.minRating ?? ""}
          onChange={(event) =>
            onQuery({ minRating: numberOr(event.target.value) })
          }
        >
          <option value="">Any rating</option>
          {ratings.map((stars) => (
            <option key={stars} value={stars}>
              {"★".repeat(stars)}
              {stars < maxRating ? " or more" : ""}
            </option>
          ))}
        </select>
        <select
          aria-label="Sort"
          value={query.sort}
          onChange={(event) =>
            onQuery({ sort: event.target.value as LibrarySort })
          }
        >
          {sorts.map((sort) => (
            <option key={sort.value} value={sort.value}>
              {sort.label}
            </option>
          ))}
        </select>
      </div>
    </div>
  );
}
