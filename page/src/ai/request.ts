import { api, type AiResult, type Api } from "../bridge/api";
import type { ProviderId } from "../state/document";

/** The part of `api` that sends AI requests; tests pass a stand-in. */
export type AiClient = Pick<Api, "aiRequest">;

/** The message of a 2xx reply whose body is not JSON. */
export const unexpectedReplyMessage = "Unexpected reply from the AI service.";

// Replies are untrusted JSON; every reader below goes through these two.
/** The value's members when it is a non-null object, else an empty record. */
export function membersOf(value: unknown): Record<string, unknown> {
  return typeof value === "object" && value !== null
    ? (value as Record<string, unknown>)
    : {};
}

/** The value when it is a text, else "". */
export function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function providerMessage(body: string): string {
  try {
    return textOf(membersOf(membersOf(JSON.parse(body)).error).message);
  } catch {
    return "";
  }
}

/**
 * The status-line text for a failed request: the native or fallback error as it is, else a
 * sentence chosen by HTTP status, e.g. "AI request failed (HTTP 500)." for a bare 500.
 */
export function describeAiFailure(result: AiResult): string {
  if (result.error !== "") return result.error;
  const message = providerMessage(result.body);
  switch (result.status) {
    case 401:
    case 403:
      // The provider's own text may quote part of the key, so it is not shown.
      return "Your API key was rejected. Check it, or paste a new one.";
    case 429:
      return `The AI provider is rate-limiting or your account is out of credit. ${message}`;
    case 404:
      return `Model not available on your account. ${message}`;
    default:
      return message !== ""
        ? message
        : `AI request failed (HTTP ${result.status}).`;
  }
}

/**
 * Sends one request through the native proxy and resolves with the reply body parsed as JSON.
 * Without a body it is a GET. Rejects with an Error whose message is meant for the user.
 */
export async function callAi(
  provider: ProviderId,
  path: string,
  body?: object | null,
  client: AiClient = api,
): Promise<unknown> {
  const bodyText = body == null ? "" : JSON.stringify(body);
  const result = await client.aiRequest(provider, path, bodyText);
  if (result.error !== "" || result.status < 200 || result.status >= 300) {
    throw new Error(describeAiFailure(result));
  }
  try {
    return JSON.parse(result.body) as unknown;
  } catch {
    throw new Error(unexpectedReplyMessage);
  }
}
