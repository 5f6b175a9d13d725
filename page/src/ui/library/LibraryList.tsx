import { useLayoutEffect, useRef, useState } from "react";
import type { LibraryEntry } from "../../library/libraryItem";
import { virtualWindow } from "../../library/virtualWindow";
import { LibraryRow, type LibraryRowActions } from "./LibraryRow";

/** Every row's height in px; the stylesheet's .lib-row has the same. */
export const libraryRowHeight = 68;

/** Rows drawn beyond either edge, so a fast scroll finds them there. */
const spareRows = 4;

/** The height taken before the list is laid out (and in a DOM that lays nothing out). */
const unmeasuredHeight = 600;

/** Properties of the library list. */
export interface LibraryListProps extends LibraryRowActions {
  entries: readonly LibraryEntry[];
  /** A new value scrolls the list back to its top: a new search, filter or order. */
  resetKey: unknown;
}

/** The entries as a scrolled list that holds only the rows in view, of one fixed height. */
export function LibraryList({
  entries,
  resetKey,
  ...actions
}: LibraryListProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewport, setViewport] = useState(0);
  useLayoutEffect(() => {
    const element = scroller.current;
    if (element === null) return;
    const measure = () => setViewport(element.clientHeight);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  useLayoutEffect(() => {
    if (scroller.current !== null) scroller.current.scrollTop = 0;
    setScrollTop(0);
  }, [resetKey]);
  const shown = virtualWindow(
    entries.length,
    libraryRowHeight,
    viewport > 0 ? viewport : unmeasuredHeight,
    scrollTop,
    spareRows,
  );
  return (
    <div
      ref={scroller}
      className="lib-list"
      role="list"
      aria-label="Library items"
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div style={{ height: shown.height, position: "relative" }}>
        <div style={{ transform: `translateY(${shown.offset}px)` }}>
          {entries.slice(shown.first, shown.end).map((entry) => (
            <LibraryRow key={entry.id} entry={entry} {...actions} />
          ))}
        </div>
      </div>
    </div>
  );
}
