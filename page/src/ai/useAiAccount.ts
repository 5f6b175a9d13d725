import { useCallback, useEffect, useRef, useState } from "react";
import { api, type Api } from "../bridge/api";
import type { ProviderId } from "../state/document";
import {
  emptyAccount,
  failureMessage,
  type AiAccount,
  type AiAccountData,
} from "./account";
import { fetchModels } from "./models";

/** The part of `api` the account state asks. */
export type AccountClient = Pick<Api, "hasApiKey" | "aiRequest">;

/**
 * The chosen provider's account state. While `active` (document loaded and engine "key") it
 * refreshes when it becomes active and when the provider changes; nothing is reset when it
 * stops being active.
 */
export function useAiAccount(
  provider: ProviderId,
  active: boolean,
  client: AccountClient = api,
): AiAccount {
  const [data, setData] = useState<AiAccountData>(emptyAccount);
  const providerRef = useRef(provider);
  providerRef.current = provider;
  const clientRef = useRef(client);
  clientRef.current = client;
  // Refreshes are never cancelled and their answers may arrive in any order, e.g. a slow
  // "hasApiKey" for the provider the user just left. Only the newest refresh may write
  // the state, so what is shown always belongs to the provider chosen last.
  const newest = useRef(0);

  const refresh = useCallback(async (): Promise<void> => {
    const ticket = ++newest.current;
    const id = providerRef.current;
    const current = () => ticket === newest.current;
    const ask = clientRef.current;
    setData((d) => (d.error === "" ? d : { ...d, error: "" }));
    const hasKey = await ask.hasApiKey(id);
    if (!current()) return;
    setData((d) => ({ ...d, hasKey, models: [] }));
    if (!hasKey) return;
    try {
      const { models, preferred } = await fetchModels(id, ask);
      if (current()) setData((d) => ({ ...d, models, preferred }));
    } catch (failure) {
      if (current()) setData((d) => ({ ...d, error: failureMessage(failure) }));
    }
  }, []);

  // Remembers which provider the running activation has refreshed, so strict mode's second
  // effect run does not ask twice; cleared when inactive so that coming back asks again.
  const refreshedFor = useRef<ProviderId | null>(null);
  useEffect(() => {
    if (!active) {
      refreshedFor.current = null;
      return;
    }
    if (refreshedFor.current === provider) return;
    refreshedFor.current = provider;
    void refresh();
  }, [active, provider, refresh]);

  return { ...data, refresh };
}
