import { describe, expect, it, vi } from "vitest";
import type { AiResult } from "../bridge/api";
import { callAi, describeAiFailure } from "./request";

const result = (status: number, body = "", error = ""): AiResult => ({
  status,
  body,
  error,
});
const withMessage = (message: string) =>
  JSON.stringify({ type: "error", error: { type: "x", message } });

describe("describeAiFailure", () => {
  it.each([
    [
      result(401, withMessage("invalid x-api-key")),
      "Your API key was rejected. Check it, or paste a new one.",
    ],
    [
      result(403, ""),
      "Your API key was rejected. Check it, or paste a new one.",
    ],
    [
      result(429, withMessage("Rate limited.")),
      "The AI provider is rate-limiting or your account is out of credit. Rate limited.",
    ],
    [
      result(429, "{}"),
      "The AI provider is rate-limiting or your account is out of credit. ",
    ],
    [
      result(429, "not json"),
      "The AI provider is rate-limiting or your account is out of credit. ",
    ],
    [
      result(404, withMessage("model: gpt-9")),
      "Model not available on your account. model: gpt-9",
    ],
    [result(404, '{"error":{}}'), "Model not available on your account. "],
    [result(500, '{"error":{"message":"Overloaded"}}'), "Overloaded"],
    [result(500, ""), "AI request failed (HTTP 500)."],
    [result(502, "<html>Bad gateway</html>"), "AI request failed (HTTP 502)."],
    [result(400, '{"error":{"message":42}}'), "AI request failed (HTTP 400)."],
    [
      result(
        0,
        "",
        "Couldn't reach the AI service. Check your internet connection.",
      ),
      "Couldn't reach the AI service. Check your internet connection.",
    ],
    [
      result(401, withMessage("ignored"), "Add your API key first."),
      "Add your API key first.",
    ],
    [
      result(0, "", "AI with your own key works inside the plugin only."),
      "AI with your own key works inside the plugin only.",
    ],
  ])("%j gives %j", (failed, expected) => {
    expect(describeAiFailure(failed)).toBe(expected);
  });
});

describe("callAi", () => {
  it("sends the body as compact JSON and resolves with the parsed reply", async () => {
    const aiRequest = vi.fn(async () => result(200, '{"ok":[1,2]}'));
    await expect(
      callAi(
        "openai",
        "/v1/chat/completions",
        { a: 1, b: { c: "d" } },
        { aiRequest },
      ),
    ).resolves.toEqual({ ok: [1, 2] });
    expect(aiRequest).toHaveBeenCalledWith(
      "openai",
      "/v1/chat/completions",
      '{"a":1,"b":{"c":"d"}}',
    );
  });

  it("sends an empty body text when there is no body", async () => {
    const aiRequest = vi.fn(async () => result(204, "null"));
    await expect(
      callAi("anthropic", "/v1/models?limit=100", undefined, { aiRequest }),
    ).resolves.toBeNull();
    expect(aiRequest).toHaveBeenCalledWith(
      "anthropic",
      "/v1/models?limit=100",
      "",
    );
  });

  it.each([
    [result(199, "{}"), "AI request failed (HTTP 199)."],
    [result(300, "{}"), "AI request failed (HTTP 300)."],
    [
      result(401, "{}"),
      "Your API key was rejected. Check it, or paste a new one.",
    ],
    [
      result(200, "{}", "This request isn't allowed."),
      "This request isn't allowed.",
    ],
    [result(200, "<html>"), "Unexpected reply from the AI service."],
    [result(299, ""), "Unexpected reply from the AI service."],
  ])("rejects %j with %j", async (answer, message) => {
    await expect(
      callAi("openai", "/v1/models", null, { aiRequest: async () => answer }),
    ).rejects.toThrow(new Error(message));
  });
});
