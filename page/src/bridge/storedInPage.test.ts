// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { storedDocumentElementId, storedDocumentInPage } from "./storedInPage";

function serve(elementText: string | null) {
  document.body.innerHTML =
    elementText === null
      ? "<div id=root></div>"
      : `<script type="application/json" id="${storedDocumentElementId}">${elementText}</script><div id=root></div>`;
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("storedDocumentInPage", () => {
  it.each([
    [
      "a document",
      '"{\\"v\\":1,\\"midiOut\\":true}"',
      '{"v":1,"midiOut":true}',
    ],
    ["nothing stored", '""', ""],
    ["escaped markup", '"\\u003c/script>\\u003c!-- ♯"', "</script><!-- ♯"],
  ])("reads %s back as the text the plug-in stored", (_, served, stored) => {
    serve(served);
    expect(storedDocumentInPage(document)).toBe(stored);
  });

  it.each([
    ["no element (a browser)", null],
    ["damaged JSON", '"unterminated'],
    ["JSON that is not a string", '{"v":1}'],
  ])("gives undefined for %s, so the page asks the bridge", (_, served) => {
    serve(served);
    expect(storedDocumentInPage(document)).toBeUndefined();
  });
});
