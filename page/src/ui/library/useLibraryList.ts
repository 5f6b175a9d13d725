import { useCallback, useEffect, useRef, useState } from "react";
import type { Api } from "../../bridge/api";
import type { LibraryEntry } from "../../library/libraryItem";

/** The library folder's listing as the drawer shows it. */
export interface LibraryListState {
  entries: readonly LibraryEntry[];
  /** Why the folder could not be listed; "" when it was. */
  error: string;
  /** Whether the first listing is still awaited. */
  loading: boolean;
  /** Reads the folder again. */
  refresh: () => Promise<void>;
}

const noEntries: readonly LibraryEntry[] = [];

/**
 * The folder's entries, read when `active` turns true and again at each refresh. An
 * answer overtaken by a later request is dropped, so the list never steps back.
 */
export function useLibraryList(
  bridge: Pick<Api, "libraryList">,
  active: boolean,
): LibraryListState {
  const [entries, setEntries] = useState(noEntries);
  const [error, setError] = useState("");
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);
  const refresh = useCallback(async () => {
    const request = ++latest.current;
    const list = await bridge.libraryList();
    if (!mounted.current || request !== latest.current) return;
    setError(list.error);
    // A failed listing keeps what was shown rather than emptying the drawer.
    if (list.error === "") setEntries(list.entries);
    setLoading(false);
  }, [bridge]);
  useEffect(() => {
    if (active) void refresh();
  }, [active, refresh]);
  return { entries, error, loading, refresh };
}
