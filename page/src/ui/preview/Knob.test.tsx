// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import "../../test/jsdomSetup";
import { Knob, type KnobProps } from "./Knob";
import { formatCutoff } from "./knobMath";

afterEach(cleanup);

function knob(
  value: number,
  format?: (v: number) => string,
  more: Partial<KnobProps> = {},
) {
  const onChange = vi.fn();
  const onRelease = vi.fn();
  const view = render(
    <Knob
      label="Reso"
      value={value}
      onChange={onChange}
      onRelease={onRelease}
      defaultValue={0}
      format={format}
      {...more}
    />,
  );
  return { onChange, onRelease, slider: screen.getByRole("slider"), ...view };
}

describe("Knob", () => {
  it("describes itself as a slider with its value and a reset hint", () => {
    const { slider, container } = knob(0.25);
    expect(container.querySelector(".knob")?.getAttribute("title")).toBe(
      "Reso: 25% (double-click to reset)",
    );
    expect(slider.getAttribute("aria-label")).toBe("Reso");
    expect(slider.getAttribute("aria-valuemin")).toBe("0");
    expect(slider.getAttribute("aria-valuemax")).toBe("100");
    expect(slider.getAttribute("aria-valuenow")).toBe("25");
    expect(slider.getAttribute("aria-valuetext")).toBe("25%");
    expect(slider.getAttribute("tabindex")).toBe("0");
    expect(slider.getAttribute("viewBox")).toBe("0 0 36 36");
    expect([
      slider.getAttribute("width"),
      slider.getAttribute("height"),
    ]).toEqual(["34", "34"]);
    expect(container.querySelector(".knob span")?.textContent).toBe("Reso");
  });

  it("uses the given format, as the Filter knob does", () => {
    const { slider } = knob(1, formatCutoff);
    expect(slider.getAttribute("aria-valuetext")).toBe("open");
  });

  it("draws track, value arc, cap and pointer in that order", () => {
    const { slider } = knob(0.5);
    const parts = [...slider.children].map((c) => c.getAttribute("class"));
    expect(parts).toEqual([
      "knob-track",
      "knob-value",
      "knob-cap",
      "knob-pointer",
    ]);
    expect(slider.querySelector(".knob-track")?.getAttribute("d")).toBe(
      "M 8.10 27.90 A 14 14 0 1 1 27.90 27.90",
    );
    expect(slider.querySelector(".knob-value")?.getAttribute("d")).toBe(
      "M 8.10 27.90 A 14 14 0 0 1 18.00 4.00",
    );
    const pointer = slider.querySelector(".knob-pointer");
    expect(Number(pointer?.getAttribute("x2"))).toBeCloseTo(18, 9);
    expect(Number(pointer?.getAttribute("y2"))).toBeCloseTo(10, 9);
    const cap = slider.querySelector(".knob-cap");
    expect([
      cap?.getAttribute("cx"),
      cap?.getAttribute("cy"),
      cap?.getAttribute("r"),
    ]).toEqual(["18", "18", "9.5"]);
  });

  it("draws an empty value arc at 0", () => {
    const { slider } = knob(0);
    expect(slider.querySelector(".knob-value")?.getAttribute("d")).toBe("");
  });

  it("follows an upward drag and stops at pointer up", () => {
    const { slider, onChange } = knob(0.5);
    fireEvent.pointerDown(slider, { clientY: 200, pointerId: 1 });
    fireEvent.pointerMove(slider, { clientY: 185 });
    expect(onChange).toHaveBeenLastCalledWith(expect.closeTo(0.6, 9), "drag");
    fireEvent.pointerMove(slider, { clientY: 140, shiftKey: true });
    expect(onChange).toHaveBeenLastCalledWith(expect.closeTo(0.6, 9), "drag");
    fireEvent.pointerUp(slider);
    fireEvent.pointerMove(slider, { clientY: 0 });
    expect(onChange).toHaveBeenCalledTimes(2);
  });

  it("resets on double-click, turns with the wheel and steps with arrow keys", () => {
    const { slider, onChange } = knob(0.5);
    fireEvent.doubleClick(slider);
    expect(onChange).toHaveBeenLastCalledWith(0, "reset");
    fireEvent.wheel(slider, { deltaY: 100 });
    expect(onChange).toHaveBeenLastCalledWith(expect.closeTo(0.3, 9), "step");
    const up = fireEvent.keyDown(slider, { key: "ArrowUp" });
    expect(onChange).toHaveBeenLastCalledWith(expect.closeTo(0.55, 9), "step");
    expect(up).toBe(false); // default prevented
    const tab = fireEvent.keyDown(slider, { key: "Tab" });
    expect(tab).toBe(true);
    expect(onChange).toHaveBeenCalledTimes(3);
  });

  it("turns finely with a Shift+wheel that arrives as horizontal scrolling", () => {
    const { slider, onChange } = knob(0.5);
    fireEvent.wheel(slider, { deltaX: 200, deltaY: 0, shiftKey: true });
    expect(onChange).toHaveBeenLastCalledWith(expect.closeTo(0.4, 9), "step");
  });

  it("reports the release of a drag, and only of a drag", () => {
    const { slider, onRelease } = knob(0.5);
    fireEvent.pointerUp(slider);
    expect(onRelease).not.toHaveBeenCalled();
    fireEvent.pointerDown(slider, { clientY: 200, pointerId: 1 });
    fireEvent.pointerMove(slider, { clientY: 190 });
    fireEvent.pointerCancel(slider);
    fireEvent.pointerUp(slider);
    expect(onRelease).toHaveBeenCalledTimes(1);
  });

  it("moves a stepped knob only between its steps", () => {
    const { slider, onChange } = knob(0.5, undefined, { steps: 4 });
    fireEvent.pointerDown(slider, { clientY: 200, pointerId: 1 });
    // 20 px of 150 is 0.13: past half a step (0.125), so one step up.
    fireEvent.pointerMove(slider, { clientY: 180 });
    expect(onChange).toHaveBeenLastCalledWith(0.75, "drag");
    fireEvent.pointerMove(slider, { clientY: 190 });
    expect(onChange).toHaveBeenLastCalledWith(0.5, "drag");
    fireEvent.pointerUp(slider);
    fireEvent.keyDown(slider, { key: "ArrowDown" });
    expect(onChange).toHaveBeenLastCalledWith(0.25, "step");
    fireEvent.keyDown(slider, { key: "ArrowUp", shiftKey: true });
    expect(onChange).toHaveBeenLastCalledWith(0.75, "step");
    // Small wheel deltas gather until they reach past half a step: 60 + 30 of 500.
    fireEvent.wheel(slider, { deltaY: -60 });
    expect(onChange).toHaveBeenLastCalledWith(0.5, "step");
    fireEvent.wheel(slider, { deltaY: -30 });
    expect(onChange).toHaveBeenLastCalledWith(0.75, "step");
  });

  it("says why an inactive knob does not apply, and takes no input", () => {
    const note = "Gate does not apply to drums";
    const { slider, container, onChange } = knob(0.5, undefined, {
      inactive: note,
    });
    const knobBox = container.querySelector(".knob");
    expect(knobBox?.getAttribute("title")).toBe(note);
    expect(knobBox?.classList.contains("off")).toBe(true);
    expect(slider.getAttribute("aria-disabled")).toBe("true");
    expect(slider.getAttribute("tabindex")).toBe("-1");
    fireEvent.doubleClick(slider);
    fireEvent.wheel(slider, { deltaY: 100 });
    fireEvent.keyDown(slider, { key: "ArrowUp" });
    fireEvent.pointerDown(slider, { clientY: 200, pointerId: 1 });
    fireEvent.pointerMove(slider, { clientY: 100 });
    expect(onChange).not.toHaveBeenCalled();
  });
});
