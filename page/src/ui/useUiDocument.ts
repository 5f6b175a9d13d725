import { useEffect, useRef, useState } from "react";
import { api, type Api } from "../bridge/api";
import {
  parseUiState,
  serializeUiState,
  type PatternRecord,
  type Settings,
  type UiDocument,
} from "../state/document";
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

/**
 * Loads the stored document once and then saves the state 150 ms after its last change.
 * `onLoad` receives a usable stored document and should apply all of it in one update.
 * Returns the loaded flag: until the stored document has been read nothing is saved,
 * so a stored document can never be overwritten by defaults.
 */
export function useUiDocument(
  state: DocumentState,
  onLoad: (document: UiDocument) => void,
  store: Pick<Api, "getUiState" | "setUiState"> = api,
): boolean {
  const [loaded, setLoaded] = useState(false);
  const requested = useRef(false);
  const latestOnLoad = useRef(onLoad);
  latestOnLoad.current = onLoad;

  useEffect(() => {
    // Strict mode runs effects twice in development; the document is asked for once.
    if (requested.current) return;
    requested.current = true;
    void store.getUiState().then((text) => {
      const document = parseUiState(text);
      if (document) latestOnLoad.current(document);
      setLoaded(true);
    });
  }, [store]);

  const { settings, pattern, midiOut, stack } = state;
  useEffect(() => {
    if (!loaded) return;
    const timer = setTimeout(() => {
      void store.setUiState(
        serializeUiState(settings, pattern, midiOut, stack),
      );
    }, saveDelayMs);
    return () => clearTimeout(timer);
  }, [loaded, settings, pattern, midiOut, stack, store]);

  return loaded;
}
