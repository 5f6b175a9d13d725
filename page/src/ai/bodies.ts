import { systemPrompt } from "./prompt";
import { patternSchema } from "./schema";

/** Anthropic models that take `output_config.effort`; anchored at the start only. */
export const effortModelPattern =
  /^claude-(fable|mythos|opus-5|opus-4-[5-9]|sonnet-5|sonnet-4-6|haiku-5)/;

/** Anthropic models that take `fallbacks`; "$" marks where an id must end. */
export const fallbackModelPattern =
  /^claude-(fable-5-[12]|opus-5-5|opus-5$|sonnet-5-5)/;

/** The path of Anthropic's generation request. */
export const anthropicMessagesPath = "/v1/messages";
/** The path of OpenAI's generation request. */
export const openAiCompletionsPath = "/v1/chat/completions";

/** The body of an Anthropic messages request; effort and fallbacks only for models that take them. */
export function anthropicBody(model: string, prompt: string): object {
  // Members are added in wire order: the service does not care, but the tests and
  // anyone reading a captured request do.
  const outputConfig: Record<string, unknown> = {};
  if (effortModelPattern.test(model)) outputConfig.effort = "medium";
  outputConfig.format = { type: "json_schema", schema: patternSchema };
  const body: Record<string, unknown> = {
    model,
    max_tokens: 16000,
    system: systemPrompt,
    messages: [{ role: "user", content: prompt }],
    output_config: outputConfig,
  };
  if (fallbackModelPattern.test(model)) body.fallbacks = "default";
  return body;
}

/** The body of an OpenAI chat completions request with a strict JSON-schema reply format. */
export function openAiBody(model: string, prompt: string): object {
  return {
    model,
    messages: [
      { role: "system", content: systemPrompt },
      { role: "user", content: prompt },
    ],
    response_format: {
      type: "json_schema",
      json_schema: {
        name: "midi_pattern",
        strict: true,
        schema: patternSchema,
      },
    },
  };
}
