import { useEffect, useState } from "react";

/**
 * The latest answer of `fetch`, asked for at once and then every `ms` milliseconds; null
 * before the first answer, and always while `fetch` is null (nothing to ask). Keep `fetch`
 * the same function across renders, or polling starts over at each.
 */
export function usePolled<T>(
  fetch: (() => Promise<T>) | null,
  ms: number,
): T | null {
  const [answer, setAnswer] = useState<T | null>(null);
  useEffect(() => {
    if (fetch === null) return;
    let mounted = true;
    // Calls do not wait for each other: a slow answer must not stall the display.
    const ask = () =>
      void fetch().then((value) => {
        if (mounted) setAnswer(() => value);
      });
    ask();
    const timer = setInterval(ask, ms);
    return () => {
      mounted = false;
      clearInterval(timer);
    };
  }, [fetch, ms]);
  return fetch === null ? null : answer;
}
