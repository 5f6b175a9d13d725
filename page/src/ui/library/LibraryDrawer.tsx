import { useEffect, useMemo, useRef, useState } from "react";
import { libraryOutsidePluginError } from "../../bridge/api";
import type { LibraryMusic } from "../../library/libraryMusic";
import { queryLibrary, type LibraryQuery } from "../../library/libraryQuery";
import type { Settings } from "../../state/document";
import type { StackRecord } from "../../state/stack";
import { libraryActions, type LibraryBridge } from "./libraryActions";
import { LibraryList } from "./LibraryList";
import { LibraryQueryBar } from "./LibraryQueryBar";
import { SaveForm } from "./SaveForm";
import type { LibraryDrawerState } from "./useLibraryDrawer";
import { useLibraryList } from "./useLibraryList";

/** Properties of the library drawer. */
export interface LibraryDrawerProps {
  drawer: LibraryDrawerState;
  bridge: LibraryBridge;
  /** Whether the page runs inside the plug-in; only there is there a library. */
  native: boolean;
  stack: StackRecord;
  settings: Pick<
    Settings,
    "swing" | "shape" | "root" | "scale" | "exportScope"
  >;
  bpm: number;
  previewing: boolean;
  onStopPreview: () => void;
  setStatus: (text: string, error?: boolean) => void;
  onLoad: (music: LibraryMusic) => void;
  onAudition: (music: LibraryMusic) => void;
}

const firstQuery: LibraryQuery = { text: "", sort: "date" };

/** The library as a drawer from the right: save form, search and filters, and the list. */
export function LibraryDrawer(props: LibraryDrawerProps) {
  return props.drawer.open ? <OpenDrawer {...props} /> : null;
}

function OpenDrawer(props: LibraryDrawerProps) {
  const { drawer, native } = props;
  const aside = useRef<HTMLElement>(null);
  // Focus moves into the drawer as it opens, so Escape closes it at once; a field that
  // took the focus itself (the save form's name) keeps it.
  useEffect(() => {
    const element = aside.current;
    if (element !== null && !element.contains(document.activeElement))
      element.focus();
  }, []);
  return (
    <aside
      ref={aside}
      tabIndex={-1}
      className="library"
      role="dialog"
      aria-label="Library"
      onKeyDown={(event) => {
        if (event.key === "Escape") drawer.close();
      }}
    >
      <div className="lib-head">
        <h2>Library</h2>
        <button
          type="button"
          className="icon"
          aria-label="Close library"
          title="Close"
          onClick={drawer.close}
        >
          ✕
        </button>
      </div>
      {native ? (
        <LibraryContent {...props} />
      ) : (
        <p className="lib-note">{libraryOutsidePluginError}</p>
      )}
    </aside>
  );
}

function LibraryContent(props: LibraryDrawerProps) {
  const { drawer, bridge } = props;
  const list = useLibraryList(bridge, drawer.open);
  const [query, setQuery] = useState(firstQuery);
  const [saving, setSaving] = useState(false);
  const shown = useMemo(
    () => queryLibrary(list.entries, query),
    [list.entries, query],
  );
  const actions = libraryActions({ ...props, refresh: list.refresh });
  return (
    <>
      <div className="lib-btns">
        <button type="button" className="primary" onClick={drawer.openSaveForm}>
          Save to library
        </button>
        {props.previewing && (
          <button type="button" onClick={props.onStopPreview}>
            ■ Stop
          </button>
        )}
        <button type="button" onClick={() => void bridge.libraryReveal()}>
          Open folder
        </button>
      </div>
      {drawer.saving && (
        <SaveForm
          key={drawer.formKey}
          stack={props.stack}
          scope={props.settings.exportScope}
          busy={saving}
          onCancel={drawer.closeSaveForm}
          onSave={(draft) => {
            setSaving(true);
            void actions.save(draft).then((saved) => {
              setSaving(false);
              if (saved) drawer.closeSaveForm();
            });
          }}
        />
      )}
      <LibraryQueryBar
        query={query}
        onQuery={(changes) =>
          setQuery((current) => ({ ...current, ...changes }))
        }
      />
      <div className="lib-count" aria-live="polite">
        {list.loading
          ? "Reading the library…"
          : `${shown.length} of ${list.entries.length} items`}
      </div>
      {list.error !== "" && <p className="lib-note err">{list.error}</p>}
      <LibraryList
        entries={shown}
        resetKey={query}
        onAudition={(entry) => void actions.audition(entry)}
        onLoad={(entry) => void actions.load(entry)}
        onDrag={(entry) => void actions.drag(entry)}
        onUpdate={(entry, changes) => void actions.update(entry, changes)}
        onDelete={(entry) => void actions.remove(entry)}
      />
    </>
  );
}
