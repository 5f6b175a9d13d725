// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultPreview } from "../../state/document";
import "../../test/jsdomSetup";
import { SoundBar } from "./SoundBar";

afterEach(cleanup);

function bar(part: Parameters<typeof SoundBar>[0]["part"] = "lead") {
  const onChange = vi.fn();
  const view = render(
    <SoundBar value={defaultPreview} onChange={onChange} part={part} />,
  );
  return { onChange, ...view };
}

describe("SoundBar", () => {
  it("lists the nine sounds, naming what auto stands for with the part", () => {
    bar("lead");
    const menu = screen.getByRole("combobox", { name: "Preview sound" });
    expect(
      [...menu.querySelectorAll("option")].map((o) => o.textContent),
    ).toEqual([
      "Auto: Supersaw lead",
      "Supersaw lead",
      "Hoover / rave",
      "Acid 303",
      "Pluck",
      "Chord stab",
      "Pad",
      "Rumble bass",
      "Reese bass",
    ]);
    cleanup();
    bar("offbass");
    expect(
      screen.getByRole("combobox").querySelector("option")?.textContent,
    ).toBe("Auto: Rumble bass");
  });

  it("reports only the member that changed", () => {
    const { onChange } = bar();
    fireEvent.change(screen.getByRole("combobox"), {
      target: { value: "pad" },
    });
    expect(onChange).toHaveBeenLastCalledWith({ sound: "pad" });
    fireEvent.click(screen.getByRole("checkbox"));
    expect(onChange).toHaveBeenLastCalledWith({ kick: false });
    fireEvent.doubleClick(screen.getByRole("slider", { name: "Volume" }));
    expect(onChange).toHaveBeenLastCalledWith({ volume: 0.8 });
    fireEvent.keyDown(screen.getByRole("slider", { name: "Filter" }), {
      key: "ArrowDown",
    });
    expect(onChange).toHaveBeenLastCalledWith({ filter: 0.95 });
  });

  it("holds the kick switch with its note and the four knobs in order", () => {
    const { container } = bar();
    const kick = container.querySelector(".sound-pick label.kick");
    expect(kick?.textContent).toBe(" Kickpreview only");
    expect(kick?.querySelector("small")?.textContent).toBe("preview only");
    expect((kick?.querySelector("input") as HTMLInputElement).checked).toBe(
      true,
    );
    const knobs = [...container.querySelectorAll(".knobs .knob")];
    expect(knobs.map((k) => k.getAttribute("title"))).toEqual([
      "Filter: open (double-click to reset)",
      "Reso: 0% (double-click to reset)",
      "Reverb: 50% (double-click to reset)",
      "Volume: 80% (double-click to reset)",
    ]);
  });
});
