import { api } from "../bridge/api";
import type { Note } from "../music/notes";
import type { GenerationRequest } from "../music/parts";
import type { ProviderId } from "../state/document";
import {
  effectiveModel,
  failureMessage,
  type AiAccountData,
  type SetStatus,
} from "./account";
import { generateWithAi } from "./generate";
import type { AiPattern } from "./parse";
import type { StackPart } from "./prompt";
import { aiProvider } from "./providers";
import type { AiClient } from "./request";

/** The status shown while the AI works. */
export const askingMessage = "Asking the AI… this can take up to a minute.";

/** What the AI branch of Generate and Variation needs from the main screen. */
export interface AiGenerationContext {
  provider: ProviderId;
  account: AiAccountData;
  /** The `model` setting; the effective model is derived from it and the account. */
  model: string;
  request: GenerationRequest;
  /** The current pattern's notes for a Variation; nothing for Generate. */
  previous?: readonly Note[] | null;
  /** The stack's other layers, which the new part must fit; none outside a stack. */
  others?: readonly StackPart[];
  setStatus: SetStatus;
  setBusy: (busy: boolean) => void;
  client?: AiClient;
}

/**
 * The AI branch of Generate and Variation: checks key and model, asks the AI while busy,
 * and resolves with the name and notes for the common path, or with null after showing
 * why not. Provider, model and request are those at the start; later setting changes
 * do not affect a running request.
 */
export async function runAiGeneration(
  context: AiGenerationContext,
): Promise<AiPattern | null> {
  const { provider, account, setStatus, setBusy } = context;
  if (account.hasKey !== true) {
    setStatus(`Add your ${aiProvider(provider).label} API key first.`, true);
    return null;
  }
  const model = effectiveModel(context.model, account);
  if (model === "") {
    setStatus(
      account.error !== "" ? account.error : "Choose a model first.",
      true,
    );
    return null;
  }
  setBusy(true);
  setStatus(askingMessage);
  try {
    return await generateWithAi(
      provider,
      model,
      context.request,
      context.previous,
      context.client ?? api,
      context.others,
    );
  } catch (failure) {
    setStatus(`Error: ${failureMessage(failure)}`, true);
    return null;
  } finally {
    setBusy(false);
  }
}
