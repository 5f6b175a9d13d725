import { useEffect, useState } from "react";
import type { Api, HostInfo } from "../bridge/api";
import { hostPollMs } from "./workflow";

/** The host's latest answer, asked for at once and then every second; null before the first answer. */
export function useHostInfo(bridge: Pick<Api, "getHostInfo">): HostInfo | null {
  const [info, setInfo] = useState<HostInfo | null>(null);
  useEffect(() => {
    let live = true;
    // Calls do not wait for each other: a slow answer must not stall the tempo display.
    const ask = () =>
      void bridge.getHostInfo().then((answer) => {
        if (live) setInfo(answer);
      });
    ask();
    const timer = setInterval(ask, hostPollMs);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [bridge]);
  return info;
}
