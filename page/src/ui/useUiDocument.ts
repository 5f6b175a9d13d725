import { useEffect, useRef, useState } from "react";
import { api, type Api } from "../bridge/api";
import {
  parseUiState,
  serializeUiState,
  type Settings,
  type UiDocument,
} from "../state/document";
import type { PatternRecord } from "../state/pattern";
import type { StackRecord } from "../state/stack";

/** How long the page waits after the last change before it saves the document. */
export const saveDelayMs = 150;

/** The document members the page holds in its state; without a stack the pattern is saved as a one-layer stack. */
export interface DocumentState {
  settings: Settings;
  pattern: PatternRecord | null;
  midiOut: boolean;
  stack?: StackRecord;
}

/** A save waiting for its delay: what it saves and its timer. */
interface PendingSave {
  save: () => void;
  timer: ReturnType<typeof setTimeout>;
}

/** What the hook needs of the bridge; the editor's events are optional for stand-ins. */
export type DocumentStore = Pick<Api, "getUiState" | "setUiState"> &
  Partial<Pick<Api, "onEditorEvent" | "editorState">>;

/** Reads the stored document and hands a usable one to the latest `onLoad`. */
async function readStored(
  store: DocumentStore,
  onLoad: { current: (document: UiDocument) => void },
): Promise<void> {
  const document = parseUiState(await store.getUiState());
  if (document) onLoad.current(document);
}

/**
 * Loads the stored document once and then saves the state 150 ms after its last change;
 * with `readBefore` the caller read it before the first render and applied it already.
 * `onLoad` receives a usable stored document and should apply all of it in one update.
 * Returns the loaded flag: until the stored document has been read nothing is saved,
 * so a stored document can never be overwritten by defaults.
 *
 * A save still waiting is made at once when the editor closes or the page is hidden or
 * left, so a change made just before is not lost. The plug-in may keep the page loaded
 * while its editor is closed. Then nothing more is saved, and when the page is shown
 * again it reads the document again, since the host may have restored another one
 * meanwhile, and saves what it then holds.
 */
export function useUiDocument(
  state: DocumentState,
  onLoad: (document: UiDocument) => void,
  store: DocumentStore = api,
  readBefore = false,
): boolean {
  const [loaded, setLoaded] = useState(readBefore);
  // The editor's state when the screen was first drawn: a page can be kept and its
  // editor closed, or closed and opened again, before then.
  const [atFirstRender] = useState(() => store.editorState?.());
  const [closed, setClosed] = useState(atFirstRender?.closed ?? false);
  // Counts the reads after a reopen, so that each one saves even when nothing changed.
  const [reads, setReads] = useState(0);
  const requested = useRef(readBefore);
  const latestOnLoad = useRef(onLoad);
  latestOnLoad.current = onLoad;
  // The save waiting for its delay, if any.
  const pending = useRef<PendingSave | null>(null);
  const saveWaiting = () => {
    const waiting = pending.current;
    pending.current = null;
    if (waiting === null) return;
    clearTimeout(waiting.timer);
    waiting.save();
  };
  const latestSaveWaiting = useRef(saveWaiting);
  latestSaveWaiting.current = saveWaiting;

  useEffect(() => {
    const onHidden = () => {
      if (document.visibilityState === "hidden") latestSaveWaiting.current();
    };
    const onPageHide = () => latestSaveWaiting.current();
    document.addEventListener("visibilitychange", onHidden);
    window.addEventListener("pagehide", onPageHide);
    return () => {
      document.removeEventListener("visibilitychange", onHidden);
      window.removeEventListener("pagehide", onPageHide);
    };
  }, []);

  useEffect(() => {
    if (store.onEditorEvent === undefined) return;
    const readAgain = () => {
      void readStored(store, latestOnLoad).then(() => {
        setClosed(false);
        setReads((n) => n + 1);
      });
    };
    const stopClosed = store.onEditorEvent("editorClosed", () => {
      // The plug-in takes this last save of a closed editor unless the host has
      // restored a document since.
      latestSaveWaiting.current();
      setClosed(true);
    });
    const stopReopened = store.onEditorEvent("editorReopened", readAgain);
    // Events between the first render and now reached no listener of this screen.
    const now = store.editorState?.();
    if (now !== undefined && now.reopens !== atFirstRender?.reopens)
      readAgain();
    if (now?.closed) setClosed(true);
    return () => {
      stopClosed();
      stopReopened();
    };
  }, [store]);

  useEffect(() => {
    // Strict mode runs effects twice in development; the document is asked for once.
    if (requested.current) return;
    requested.current = true;
    void readStored(store, latestOnLoad).then(() => setLoaded(true));
  }, [store]);

  const { settings, pattern, midiOut, stack } = state;
  useEffect(() => {
    if (!loaded || closed) return;
    const save = () =>
      void store.setUiState(
        serializeUiState(settings, pattern, midiOut, stack),
      );
    const waiting = {
      save,
      timer: setTimeout(() => {
        pending.current = null;
        save();
      }, saveDelayMs),
    };
    pending.current = waiting;
    return () => {
      clearTimeout(waiting.timer);
      if (pending.current === waiting) pending.current = null;
    };
  }, [loaded, closed, reads, settings, pattern, midiOut, stack, store]);

  return loaded;
}
