// @vitest-environment jsdom
import { render, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { mainPaintedMark, useMainPaintedMark } from "./useMainPaintedMark";

function Screen({ loaded }: { loaded: boolean }) {
  useMainPaintedMark(loaded);
  return null;
}

const marks = () => performance.getEntriesByName(mainPaintedMark);

/** Lets a few frames and the messages posted from them pass. */
const frames = () => new Promise((resolve) => setTimeout(resolve, 100));

const mount = (loaded: boolean) =>
  render(
    <StrictMode>
      <Screen loaded={loaded} />
    </StrictMode>,
  );

describe("useMainPaintedMark", () => {
  beforeEach(() => performance.clearMarks());

  it("marks nothing before the stored document is loaded", async () => {
    mount(false);
    await frames();
    expect(marks()).toHaveLength(0);
  });

  it("marks once after loading, however often the screen draws or mounts again", async () => {
    const view = mount(false);
    view.rerender(
      <StrictMode>
        <Screen loaded />
      </StrictMode>,
    );
    await waitFor(() => expect(marks()).toHaveLength(1));

    view.unmount();
    mount(true);
    await frames();
    expect(marks()).toHaveLength(1);
  });
});
