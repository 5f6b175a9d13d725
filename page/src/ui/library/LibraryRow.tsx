import { useRef, useState } from "react";
import type { LibraryChanges } from "../../bridge/api";
import { entryLine } from "../../library/entryText";
import type { LibraryEntry } from "../../library/libraryItem";
import { tagsOfText, tagsText } from "../../library/saveDraft";
import { dragShouldStart, type DragPress } from "../workflow";
import { Stars } from "./Stars";

/** What a row can ask for its entry. */
export interface LibraryRowActions {
  onAudition: (entry: LibraryEntry) => void;
  onLoad: (entry: LibraryEntry) => void;
  onDrag: (entry: LibraryEntry) => void;
  onUpdate: (entry: LibraryEntry, changes: LibraryChanges) => void;
  onDelete: (entry: LibraryEntry) => void;
}

/** Properties of one row of the library list. */
export interface LibraryRowProps extends LibraryRowActions {
  entry: LibraryEntry;
}

/**
 * One entry: a press on its name auditions it and a 6 px drag hands its file to the
 * host; Load, the tags (edited in place), the stars and Delete (asked twice) follow.
 * A damaged entry shows its file and why, and can only be deleted.
 */
export function LibraryRow(props: LibraryRowProps) {
  const { entry } = props;
  const [editing, setEditing] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const usable = entry.state !== "damaged";
  const ok = entry.state === "ok" ? entry : null;
  return (
    <div className={usable ? "lib-row" : "lib-row damaged"} role="listitem">
      {usable ? (
        <PickButton {...props} />
      ) : (
        <div className="lib-pick">
          <b>{entry.name}</b>
          <span>{entryLine(entry)}</span>
        </div>
      )}
      <div className="lib-tools">
        {ok !== null && editing ? (
          <TagEditor
            tags={ok.tags}
            name={ok.name}
            onDone={(tags) => {
              setEditing(false);
              if (tags !== null && tagsText(tags) !== tagsText(ok.tags))
                props.onUpdate(entry, { tags });
            }}
          />
        ) : (
          ok !== null && (
            <button
              type="button"
              className="lib-tags"
              title="Edit tags"
              aria-label={`Tags of ${ok.name}`}
              onClick={() => setEditing(true)}
            >
              {ok.tags.length > 0 ? ok.tags.join(" · ") : "+ tags"}
            </button>
          )
        )}
        {ok !== null && (
          <Stars
            label={`Rating of ${ok.name}`}
            value={ok.rating}
            onChange={(rating) => props.onUpdate(entry, { rating })}
          />
        )}
        {confirming ? (
          <span className="lib-confirm">
            Delete?
            <button type="button" onClick={() => props.onDelete(entry)}>
              Yes, delete
            </button>
            <button type="button" onClick={() => setConfirming(false)}>
              Keep
            </button>
          </span>
        ) : (
          <>
            {usable && (
              <button type="button" onClick={() => props.onLoad(entry)}>
                Load
              </button>
            )}
            <button
              type="button"
              className="lib-delete"
              aria-label={`Delete ${entry.name}`}
              title="Delete"
              onClick={() => setConfirming(true)}
            >
              ✕
            </button>
          </>
        )}
      </div>
    </div>
  );
}

/** The entry's name and line: a press auditions it, a drag hands it to the host. */
function PickButton({ entry, onAudition, onDrag }: LibraryRowProps) {
  const press = useRef<DragPress | null>(null);
  return (
    <button
      type="button"
      className="lib-pick"
      title="Click to audition, drag into your DAW"
      onMouseDown={(event) => {
        if (event.button === 0)
          press.current = {
            x: event.clientX,
            y: event.clientY,
            started: false,
          };
      }}
      onMouseMove={(event) => {
        if ((event.buttons & 1) === 0) return;
        if (!dragShouldStart(press.current, event.clientX, event.clientY))
          return;
        press.current = { ...(press.current as DragPress), started: true };
        onDrag(entry);
      }}
      onMouseLeave={(event) => {
        // A press that leaves the row without a drag is let go of; a drag carries on.
        if (!press.current?.started || (event.buttons & 1) === 0)
          press.current = null;
      }}
      onClick={() => {
        // The click that ends a drag is not an audition.
        const dragged = press.current?.started === true;
        press.current = null;
        if (!dragged) onAudition(entry);
      }}
    >
      <b>{entry.name}</b>
      <span>{entryLine(entry)}</span>
    </button>
  );
}

/** The tags in place: Enter or leaving the field keeps them, Escape leaves them as they were. */
function TagEditor({
  tags,
  name,
  onDone,
}: {
  tags: readonly string[];
  name: string;
  onDone: (tags: string[] | null) => void;
}) {
  const [text, setText] = useState(() => tagsText(tags));
  const done = useRef(false);
  const finish = (kept: boolean) => {
    if (done.current) return;
    done.current = true;
    onDone(kept ? tagsOfText(text) : null);
  };
  return (
    <input
      className="lib-tag-edit"
      aria-label={`Tags of ${name}`}
      value={text}
      autoFocus
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") finish(true);
        else if (event.key === "Escape") {
          event.stopPropagation();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
    />
  );
}
