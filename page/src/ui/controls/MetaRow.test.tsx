// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import "../../test/jsdomSetup";
import { MetaRow } from "./MetaRow";

afterEach(cleanup);

describe("MetaRow", () => {
  const row = (edited: boolean | undefined, onCopySeed = vi.fn()) =>
    render(
      <MetaRow
        name="A lead #1"
        noteCount={3}
        range="A3–E4"
        seed={42}
        ai={false}
        edited={edited}
        onCopySeed={onCopySeed}
        native={false}
        midiOut={false}
        onMidiOut={vi.fn()}
      />,
    );

  it.each([
    [undefined, "seed 42"],
    [false, "seed 42"],
    [true, "seed 42 · edited"],
  ])("edited %s reads %j and copies the bare seed", (edited, text) => {
    const copy = vi.fn();
    row(edited, copy);
    fireEvent.click(screen.getByRole("button", { name: text }));
    expect(copy).toHaveBeenCalledWith(42);
  });
});
