import type { Api } from "../bridge/api";
import type { ProviderId } from "../state/document";
import { aiProvider } from "./providers";

/** What the page knows about the chosen provider's account; see `useAiAccount`. */
export interface AiAccountData {
  /** A key is stored for the provider; null until the first answer. */
  hasKey: boolean | null;
  /** The models the account offers, in menu order. */
  models: readonly string[];
  /** The model used when the `model` setting names none of `models`. */
  preferred: string;
  /** The message of the last failed model-list fetch; "" when none. */
  error: string;
}

/** The account state with the operation that asks the native side and the provider again. */
export interface AiAccount extends AiAccountData {
  refresh: () => Promise<void>;
}

/** The account state before anything has been asked. */
export const emptyAccount: Readonly<AiAccountData> = {
  hasKey: null,
  models: [],
  preferred: "",
  error: "",
};

/** Shows one line in the status area; errors are drawn in the error colour. */
export type SetStatus = (text: string, error?: boolean) => void;

/** The model AI generation uses: the `model` setting when listed, else the preferred model. */
export function effectiveModel(
  model: string,
  account: Pick<AiAccountData, "models" | "preferred">,
): string {
  return account.models.includes(model) ? model : account.preferred;
}

/** The text of a caught failure; ours are always Errors with a user-facing message. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** What saving a key needs from the screen. */
export interface SaveKeyContext {
  provider: ProviderId;
  draft: string;
  setDraft: (text: string) => void;
  setStatus: SetStatus;
  refresh: () => Promise<void>;
  client: Pick<Api, "setApiKey">;
}

/**
 * Hands the typed key to the keychain once, trimmed, after checking the provider's prefix,
 * then empties the draft whatever the answer. A draft without the prefix stays for editing.
 */
export async function saveKey(context: SaveKeyContext): Promise<void> {
  const { provider, setDraft, setStatus, refresh, client } = context;
  const key = context.draft.trim();
  if (key === "") return;
  const { label, keyPrefix } = aiProvider(provider);
  if (!key.startsWith(keyPrefix)) {
    setStatus(`That doesn't look like a ${label} key.`, true);
    return;
  }
  let saved = false;
  try {
    saved = await client.setApiKey(provider, key);
  } finally {
    // The key must not linger in the page, even if the bridge misbehaves.
    setDraft("");
  }
  if (!saved) {
    setStatus("Couldn't save the key in your system keychain.", true);
    return;
  }
  setStatus("Key saved in your system keychain.");
  await refresh();
}

/** Removes the provider's stored key; the refresh then shows whether one is still stored. */
export async function removeKey(
  context: Pick<
    SaveKeyContext,
    "provider" | "setStatus" | "refresh" | "client"
  >,
): Promise<void> {
  await context.client.setApiKey(context.provider, "");
  // A failed removal is not reported: the refresh shows the key row again if it is still there.
  context.setStatus("Key removed.");
  await context.refresh();
}
