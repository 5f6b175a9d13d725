// First, so that its mark is the bundle's first statement; see scriptStart.ts.
import "./scriptStart";
import { createElement, StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { api } from "./bridge/api";
import { storedDocumentInPage } from "./bridge/storedInPage";
import { App } from "./ui/App";
import { ErrorBoundary } from "./ui/ErrorBoundary";

const container = document.getElementById("root");
if (container === null)
  throw new Error('The page shell has no element "root".');

/** How long the first render waits for the stored document before the screen asks itself. */
const storedDocumentWaitMs = 1000;

// The stored document is read before the first render, so the first paint already shows
// it, instead of a default screen painted once and then replaced. The plug-in serves it
// inside the page, which spares the first render a round trip through the bridge;
// without it the page asks, and an answer that does not come soon lets the screen
// start and ask for it itself.
const reopensAtRead = api.editorState().reopens;
const servedDocument = storedDocumentInPage(document);
const stored =
  servedDocument !== undefined
    ? Promise.resolve(servedDocument)
    : Promise.race([
        api.getUiState(),
        new Promise<undefined>((resolve) =>
          setTimeout(() => resolve(undefined), storedDocumentWaitMs),
        ),
      ]);

// Written without JSX: the compiler puts the JSX runtime's import above every other
// import of a file that uses JSX, and that import runs React's module body.
void stored.then((text) =>
  createRoot(container).render(
    createElement(
      StrictMode,
      null,
      createElement(ErrorBoundary, {
        // A text read before the editor was closed and opened again may be stale.
        children: (mount: number) =>
          createElement(App, {
            stored:
              mount === 0 && api.editorState().reopens === reopensAtRead
                ? text
                : undefined,
          }),
      }),
    ),
  ),
);
