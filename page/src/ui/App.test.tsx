// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { describe, expect, it } from "vitest";
import { App, hostLine } from "./App";

describe("hostLine", () => {
  const host = {
    bpm: 0,
    playing: false,
    version: "1.0.0",
    format: "Standalone",
    midiFolder: "",
  };

  it.each([
    [null, ""],
    [host, "Standalone · v1.0.0"],
    [{ ...host, bpm: 128 }, "Standalone · v1.0.0 · host 128 BPM"],
    [
      { ...host, bpm: 127.5, playing: true },
      "Standalone · v1.0.0 · host 127.5 BPM ▶",
    ],
    [{ ...host, bpm: 120.3333 }, "Standalone · v1.0.0 · host 120.33 BPM"],
    [{ ...host, bpm: -1, playing: true }, "Standalone · v1.0.0"],
  ])("%j reads %j", (info, line) => {
    expect(hostLine(info)).toBe(line);
  });
});

describe("App", () => {
  it("shows the product name with its accented last letter and the browser host", async () => {
    render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    expect(screen.getByRole("heading").textContent).toBe("LUMENO · MIDI");
    expect(screen.getByRole("heading").querySelector("b")?.textContent).toBe(
      "O",
    );
    expect(await screen.findByText("Browser · vdev")).toBeTruthy();
  });
});
