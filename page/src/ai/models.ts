import { api } from "../bridge/api";
import type { ProviderId } from "../state/document";
import { preferredModels } from "./providers";
import {
  callAi,
  membersOf,
  unexpectedReplyMessage,
  type AiClient,
} from "./request";

/** The models an account offers, in menu order, and the one to use when the user chose none of them. */
export interface ModelList {
  models: string[];
  preferred: string;
}

/** Anthropic's model-list path; its query text is part of the proxy's allowed path. */
export const anthropicModelsPath = "/v1/models?limit=100";
/** OpenAI's model-list path. */
export const openAiModelsPath = "/v1/models";

/** OpenAI ids that name chat models: "gpt-…", "o" and a digit, or "chatgpt-…". */
export const openAiChatModelPattern = /^(gpt-|o\d|chatgpt-)/;
/** OpenAI ids of models that cannot write a pattern through chat completions. */
export const openAiExcludedModelPattern =
  /(audio|realtime|tts|transcribe|image|search|embedding|instruct)/;

interface ListedModel {
  id: string;
  created: number;
}

function listedModels(reply: unknown): ListedModel[] {
  const data = membersOf(reply).data;
  if (!Array.isArray(data)) throw new Error(unexpectedReplyMessage);
  // An element without a text id could not be offered or sent back, so it is left out.
  return data.flatMap((element): ListedModel[] => {
    const m = membersOf(element);
    if (typeof m.id !== "string") return [];
    const created =
      typeof m.created === "number" && Number.isFinite(m.created)
        ? m.created
        : 0;
    return [{ id: m.id, created }];
  });
}

/** OpenAI's chat models from a listing, newest first; equal dates keep the listing's order. */
export function openAiChatModels(listed: readonly ListedModel[]): string[] {
  return listed
    .filter(
      ({ id }) =>
        openAiChatModelPattern.test(id) && !openAiExcludedModelPattern.test(id),
    )
    .sort((a, b) => b.created - a.created)
    .map(({ id }) => id);
}

const dateSuffix = /-(\d{8}|\d{4}-\d{2}-\d{2})$/;

/**
 * A model's menu label: its id without a trailing release date when no other listed
 * model has the same id without one, so "claude-3-5-sonnet-20241022" reads
 * "claude-3-5-sonnet" and fits the narrow menu. Ids that differ only in the date keep it.
 */
export function modelLabel(id: string, models: readonly string[]): string {
  const base = id.replace(dateSuffix, "");
  if (base === id) return id;
  const twins = models.filter(
    (other) => other !== id && other.replace(dateSuffix, "") === base,
  );
  return twins.length === 0 ? base : id;
}

/** The provider's preferred model when listed, else the first listed model, else "". */
export function preferredOf(
  provider: ProviderId,
  models: readonly string[],
): string {
  const fixed = preferredModels[provider];
  if (fixed !== "" && models.includes(fixed)) return fixed;
  return models[0] ?? "";
}

/**
 * The account's model list: Anthropic's as the service orders it, OpenAI's chat models newest
 * first. Rejects with a user-facing message, e.g. for a key the provider refuses.
 */
export async function fetchModels(
  provider: ProviderId,
  client: AiClient = api,
): Promise<ModelList> {
  const models =
    provider === "anthropic"
      ? listedModels(
          await callAi("anthropic", anthropicModelsPath, null, client),
        ).map(({ id }) => id)
      : openAiChatModels(
          listedModels(await callAi("openai", openAiModelsPath, null, client)),
        );
  return { models, preferred: preferredOf(provider, models) };
}
