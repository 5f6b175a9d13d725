import { useCallback } from "react";
import type { Api, HostInfo } from "../bridge/api";
import { usePolled } from "./usePolled";
import { hostPollMs } from "./workflow";

/** The host's latest answer, asked for at once and then every second; null before the first answer. */
export function useHostInfo(bridge: Pick<Api, "getHostInfo">): HostInfo | null {
  const fetch = useCallback(() => bridge.getHostInfo(), [bridge]);
  return usePolled(fetch, hostPollMs);
}
