/**
 * What the plug-in tells a page it keeps loaded between two editors: "editorClosed" when
 * its editor has closed, "editorReopened" when it is shown in a new one.
 */
export type EditorEvent = "editorClosed" | "editorReopened";

/** Where the events come from: subscribes a handler to an event id, returns the unsubscribe. */
export type EventSource = (eventId: string, handler: () => void) => () => void;

/** The editor's presence as the page last heard of it. */
export interface EditorState {
  closed: boolean;
  /** How many times the page was shown again in a new editor. */
  reopens: number;
}

/**
 * Follows the editor's events from the moment it is made, so that a screen mounted after
 * an event still knows of it, and passes each event on to the listeners of the moment.
 */
export function trackEditorPresence(source: EventSource) {
  const state: EditorState = { closed: false, reopens: 0 };
  const listeners = new Set<{ event: EditorEvent; handler: () => void }>();
  const emit = (event: EditorEvent) => {
    for (const listener of [...listeners])
      if (listener.event === event) listener.handler();
  };
  source("editorClosed", () => {
    state.closed = true;
    emit("editorClosed");
  });
  source("editorReopened", () => {
    state.closed = false;
    state.reopens += 1;
    emit("editorReopened");
  });
  return {
    /** The state now, as a copy. */
    state: (): EditorState => ({ ...state }),
    /** Calls `handler` at each such event; returns the function that stops that. */
    on(event: EditorEvent, handler: () => void): () => void {
      const listener = { event, handler };
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}
