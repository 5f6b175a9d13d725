/** The id of the element in which the plug-in serves the stored document with the page. */
export const storedDocumentElementId = "lumeno-stored-document";

/**
 * The stored document that the plug-in wrote into the page as it served it, or
 * undefined when the page came without one (a browser, the development server) or
 * the element does not hold a JSON string.
 */
export function storedDocumentInPage(page: Document): string | undefined {
  const json = page.getElementById(storedDocumentElementId)?.textContent;
  if (json === null || json === undefined) return undefined;
  try {
    const value: unknown = JSON.parse(json);
    return typeof value === "string" ? value : undefined;
  } catch {
    return undefined;
  }
}
