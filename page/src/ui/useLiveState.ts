import { useCallback } from "react";
import type { Api, LiveState } from "../bridge/api";
import { usePolled } from "./usePolled";
import { hostPollMs } from "./workflow";

/**
 * What the MIDI played into the plug-in does, asked for as often as the host is; null
 * before the first answer, and always outside the plug-in, where no MIDI comes in.
 */
export function useLiveState(
  bridge: Pick<Api, "getLiveState">,
  native: boolean,
): LiveState | null {
  const fetch = useCallback(() => bridge.getLiveState(), [bridge]);
  return usePolled(native ? fetch : null, hostPollMs);
}
