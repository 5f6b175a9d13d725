// First, so that its mark is the bundle's first statement; see scriptStart.ts.
import "./scriptStart";
import { createElement, StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./ui/App";
import { ErrorBoundary } from "./ui/ErrorBoundary";

const container = document.getElementById("root");
if (container === null)
  throw new Error('The page shell has no element "root".');

// Written without JSX: the compiler puts the JSX runtime's import above every other
// import of a file that uses JSX, and that import runs React's module body.
createRoot(container).render(
  createElement(
    StrictMode,
    null,
    createElement(ErrorBoundary, null, createElement(App)),
  ),
);
