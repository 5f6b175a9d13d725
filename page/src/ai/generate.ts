import { api } from "../bridge/api";
import type { Note } from "../music/notes";
import type { GenerationRequest } from "../music/parts";
import type { ProviderId } from "../state/document";
import {
  anthropicBody,
  anthropicMessagesPath,
  openAiBody,
  openAiCompletionsPath,
} from "./bodies";
import { parseAiPattern, type AiPattern } from "./parse";
import { buildPrompt, type StackPart } from "./prompt";
import { callAi, membersOf, textOf, type AiClient } from "./request";

/** The message when the model refuses the request. */
export const refusalMessage =
  "The AI declined this idea. Try describing it differently.";
/** The message when the model ran out of output tokens mid-pattern. */
export const tooLongMessage =
  "The pattern was too long for the AI. Try fewer bars.";

/** Sends one generation body and gives the reply's members (empty for a non-object). */
async function replyMembers(
  provider: ProviderId,
  path: string,
  body: object,
  client: AiClient,
): Promise<Record<string, unknown>> {
  return membersOf(await callAi(provider, path, body, client));
}

async function anthropicReplyText(
  model: string,
  prompt: string,
  client: AiClient,
): Promise<string> {
  const reply = await replyMembers(
    "anthropic",
    anthropicMessagesPath,
    anthropicBody(model, prompt),
    client,
  );
  // Refusal first: a refused answer may also be cut short, and the refusal is the real reason.
  if (reply.stop_reason === "refusal") throw new Error(refusalMessage);
  if (reply.stop_reason === "max_tokens") throw new Error(tooLongMessage);
  const content: readonly unknown[] = Array.isArray(reply.content)
    ? reply.content
    : [];
  return content
    .map(membersOf)
    .filter((block) => block.type === "text")
    .map((block) => textOf(block.text))
    .join("");
}

async function openAiReplyText(
  model: string,
  prompt: string,
  client: AiClient,
): Promise<string> {
  const reply = await replyMembers(
    "openai",
    openAiCompletionsPath,
    openAiBody(model, prompt),
    client,
  );
  const choice = membersOf(
    Array.isArray(reply.choices) ? reply.choices[0] : undefined,
  );
  const message = membersOf(choice.message);
  if (textOf(message.refusal) !== "") throw new Error(refusalMessage);
  if (choice.finish_reason === "length") throw new Error(tooLongMessage);
  return textOf(message.content);
}

/**
 * Asks the provider for a pattern (a variation of `previous` when notes are given, fitting
 * `others` when the stack has other layers) and resolves with its name and cleaned notes;
 * rejects with an Error meant for the status line.
 */
export async function generateWithAi(
  provider: ProviderId,
  model: string,
  request: GenerationRequest,
  previous?: readonly Note[] | null,
  client: AiClient = api,
  others: readonly StackPart[] = [],
): Promise<AiPattern> {
  const prompt = buildPrompt(request, previous, others);
  const text =
    provider === "anthropic"
      ? await anthropicReplyText(model, prompt, client)
      : await openAiReplyText(model, prompt, client);
  return parseAiPattern(text, request.bars);
}
