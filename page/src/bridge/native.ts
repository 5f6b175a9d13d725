/** The framework's event channel between the page and the native side. */
export interface JuceBackend {
  addEventListener(
    eventId: string,
    handler: (payload: unknown) => void,
  ): unknown;
  emitEvent(eventId: string, payload: unknown): void;
  removeEventListener?(registration: unknown): void;
}

/** The global that the plug-in's web view defines before the page's script runs. */
export interface JuceGlobal {
  backend?: JuceBackend;
  initialisationData?: { __juce__functions?: unknown };
}

declare global {
  // Declared with var so that it becomes a member of globalThis (window).
  var __JUCE__: JuceGlobal | undefined;
}

function detectBackend(): JuceBackend | null {
  const juce = globalThis.__JUCE__;
  if (!juce || !juce.backend) return null;
  const functions = juce.initialisationData?.__juce__functions;
  return Array.isArray(functions) && functions.length > 0 ? juce.backend : null;
}

const backend = detectBackend();

/** True when the page runs inside the plug-in's web view; fixed once as the script starts. */
export const nativeAvailable: boolean = backend !== null;

/** Resolvers of the native calls still waiting for an answer, by call id. */
export const pendingCalls = new Map<number, (result: unknown) => void>();

// Ids are never reused while the page is loaded, so a late answer can only ever
// reach the call it belongs to.
let nextCallId = 1;

/**
 * Calls a native function by name; resolves with its result and never rejects or times out.
 * Only meaningful when `nativeAvailable`; without the native side it resolves with undefined.
 */
export function callNative(
  name: string,
  ...params: unknown[]
): Promise<unknown> {
  if (backend === null) return Promise.resolve(undefined);
  const resultId = nextCallId++;
  return new Promise((resolve) => {
    pendingCalls.set(resultId, resolve);
    backend.emitEvent("__juce__invoke", { name, params, resultId });
  });
}

function onComplete(payload: unknown): void {
  if (typeof payload !== "object" || payload === null) return;
  const { promiseId, result } = payload as {
    promiseId?: unknown;
    result?: unknown;
  };
  if (typeof promiseId !== "number") return;
  const resolve = pendingCalls.get(promiseId);
  if (resolve === undefined) return;
  pendingCalls.delete(promiseId);
  resolve(result);
}

if (backend !== null) backend.addEventListener("__juce__complete", onComplete);

/**
 * Calls `handler` each time the native side emits the event; returns the function that
 * stops that. Outside the plug-in no event ever comes.
 */
export function onNativeEvent(
  eventId: string,
  handler: () => void,
): () => void {
  if (backend === null) return () => {};
  const native = backend;
  const registration = native.addEventListener(eventId, () => handler());
  return () => native.removeEventListener?.(registration);
}
