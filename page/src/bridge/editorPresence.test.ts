import { describe, expect, it, vi } from "vitest";
import { trackEditorPresence } from "./editorPresence";

function fakeSource() {
  const handlers = new Map<string, () => void>();
  return {
    source: (eventId: string, handler: () => void) => {
      handlers.set(eventId, handler);
      return () => handlers.delete(eventId);
    },
    send: (eventId: string) => handlers.get(eventId)?.(),
  };
}

describe("trackEditorPresence", () => {
  it("knows of events that came before anyone listened, and counts the reopens", () => {
    const { source, send } = fakeSource();
    const presence = trackEditorPresence(source);
    expect(presence.state()).toEqual({ closed: false, reopens: 0 });
    send("editorClosed");
    expect(presence.state()).toEqual({ closed: true, reopens: 0 });
    send("editorReopened");
    send("editorClosed");
    send("editorReopened");
    expect(presence.state()).toEqual({ closed: false, reopens: 2 });
  });

  it("passes each event to the listeners of that event until they stop", () => {
    const { source, send } = fakeSource();
    const presence = trackEditorPresence(source);
    const closed = vi.fn();
    const reopened = vi.fn();
    const stop = presence.on("editorClosed", closed);
    presence.on("editorReopened", reopened);
    send("editorClosed");
    send("editorReopened");
    stop();
    send("editorClosed");
    expect(closed).toHaveBeenCalledTimes(1);
    expect(reopened).toHaveBeenCalledTimes(1);
  });
});
