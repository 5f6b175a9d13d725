import type { JuceGlobal } from "../bridge/native";

/** A stand-in for the plug-in web view's global, recording what the page emits. */
export function fakeJuce(functions: unknown = ["getUiState", "setUiState"]) {
  const handlers = new Map<string, ((payload: unknown) => void)[]>();
  const emitted: { eventId: string; payload: unknown }[] = [];
  const global: JuceGlobal = {
    backend: {
      addEventListener(eventId, handler) {
        handlers.set(eventId, [...(handlers.get(eventId) ?? []), handler]);
        return [eventId, handler];
      },
      removeEventListener(registration) {
        const [eventId, handler] = registration as [
          string,
          (payload: unknown) => void,
        ];
        handlers.set(
          eventId,
          (handlers.get(eventId) ?? []).filter((h) => h !== handler),
        );
      },
      emitEvent(eventId, payload) {
        emitted.push({ eventId, payload });
      },
    },
    initialisationData: { __juce__functions: functions },
  };
  return {
    global,
    emitted,
    handlers,
    /** Emits a native event to the page's listeners, as the framework would. */
    emitNative(eventId: string, payload: unknown = undefined) {
      for (const handler of handlers.get(eventId) ?? []) handler(payload);
    },
    /** Sends a completion event as the framework would. */
    complete(promiseId: unknown, result: unknown) {
      for (const handler of handlers.get("__juce__complete") ?? [])
        handler({ promiseId, result });
    },
  };
}

/** Lets resolved promises run their callbacks. */
export function flushPromises(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
