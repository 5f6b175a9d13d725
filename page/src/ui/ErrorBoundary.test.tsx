// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  defaultSettings,
  parseUiState,
  serializeUiState,
} from "../state/document";
import "../test/jsdomSetup";
import { flush, renderScreen, wait } from "../test/fakeScreen";
import { crashMessage, ErrorBoundary } from "./ErrorBoundary";

const button = (name: string) => screen.getByRole("button", { name });

// React reports every caught error on the console and, in development, as an uncaught
// error event on the window; these tests cause them on purpose.
const quiet = (event: ErrorEvent) => event.preventDefault();

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  window.addEventListener("error", quiet);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  window.removeEventListener("error", quiet);
});

describe("ErrorBoundary", () => {
  it("shows the plain message and Reset view instead of a screen that throws, and mounts it anew on Reset view", () => {
    const broken = { now: true };
    const mounts = vi.fn();
    function Screen() {
      useEffect(() => mounts(), []);
      if (broken.now) throw new Error("drawing failed");
      return <p>screen</p>;
    }
    render(
      <ErrorBoundary>
        <Screen />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("alert").textContent).toBe(
      "Something went wrong drawing Lumeno. Your pattern is safe.",
    );
    expect(crashMessage).toBe(screen.getByRole("alert").textContent);
    expect(screen.queryByText("screen")).toBeNull();

    broken.now = false;
    fireEvent.click(button("Reset view"));
    expect(screen.getByText("screen")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(mounts).toHaveBeenCalledTimes(1);
  });

  it("tells a screen given as a function which mount it is, so only the first takes what was read before", () => {
    const broken = { now: true };
    const seen: number[] = [];
    function Screen({ mount }: { mount: number }) {
      seen.push(mount);
      if (broken.now) throw new Error("drawing failed");
      return <p>mount {mount}</p>;
    }
    render(
      <ErrorBoundary>{(mount) => <Screen mount={mount} />}</ErrorBoundary>,
    );
    broken.now = false;
    fireEvent.click(button("Reset view"));
    expect(screen.getByText("mount 1")).toBeTruthy();
    expect(new Set(seen)).toEqual(new Set([0, 1]));
  });

  it("never saves from a broken screen, stops its preview, and Reset view loads the stored document again", async () => {
    const stored = serializeUiState(
      defaultSettings,
      {
        name: "Kept",
        bars: 2,
        root: 9,
        scale: "minor",
        part: "lead",
        notes: [{ p: 57, s: 0, d: 1, v: 100 }],
      },
      true,
    );
    const { bridge, player } = renderScreen({
      stored,
      seed: 1,
      boundary: true,
    });
    await flush();
    await wait(150);
    expect(bridge.setUiState).toHaveBeenCalledTimes(1);

    // A change waits for its save while the screen breaks: drawing the playhead throws.
    fireEvent.change(document.getElementById("bars") as HTMLElement, {
      target: { value: "8" },
    });
    player.position.mockImplementation(() => {
      throw new Error("drawing failed");
    });
    fireEvent.click(button("▶ Preview"));
    expect(screen.getByRole("alert").textContent).toBe(crashMessage);
    expect(player.stop).toHaveBeenCalled();
    expect(player.playing).toBe(false);
    await wait(5000);
    expect(bridge.setUiState).toHaveBeenCalledTimes(1);

    player.position.mockImplementation(() => null);
    fireEvent.click(button("Reset view"));
    await flush();
    expect(bridge.getUiState).toHaveBeenCalledTimes(2);
    expect(document.querySelector(".meta b")?.textContent).toBe("Kept");
    expect(bridge.setUiState).toHaveBeenCalledTimes(1);
    await wait(150);
    expect(bridge.setUiState).toHaveBeenCalledTimes(2);
    expect(parseUiState(bridge.setUiState.mock.calls[1][0])).toEqual(
      parseUiState(stored),
    );
  });
});
