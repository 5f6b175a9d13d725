// @vitest-environment jsdom
import {
  cleanup,
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Api } from "../../bridge/api";
import { readLibraryItem } from "../../library/libraryItem";
import type { LibraryMusic } from "../../library/libraryMusic";
import { defaultSettings } from "../../state/document";
import { addLayer, stackOf, type StackRecord } from "../../state/stack";
import { fakeLibrary, type FakeFiles } from "../../test/fakeLibrary";
import "../../test/jsdomSetup";
import { libraryPattern, patternFiles } from "../../test/libraryItems";
import { LibraryDrawer } from "./LibraryDrawer";
import { useLibraryDrawer } from "./useLibraryDrawer";

afterEach(cleanup);

const lead = libraryPattern();
const acid = libraryPattern({
  name: "Night acid",
  part: "acid",
  root: 2,
  bars: 8,
});
const drums = libraryPattern({ name: "Kick roll", part: "drums", bars: 2 });
const folder = () => ({
  "Night acid": patternFiles(acid, {
    tags: ["dark", "303"],
    rating: 4,
    savedAt: "2026-12-03T10:00:00.000Z",
  }),
  "A lead": patternFiles(lead, { tags: ["intro"], rating: 2 }),
  "Kick roll": patternFiles(drums, {
    rating: 5,
    savedAt: "2026-12-02T10:00:00.000Z",
  }),
  broken: { item: "{ not json", midi: null },
});

interface Drawn {
  library: ReturnType<typeof fakeLibrary>;
  setStatus: ReturnType<typeof vi.fn<(text: string, error?: boolean) => void>>;
  onLoad: ReturnType<typeof vi.fn<(music: LibraryMusic) => void>>;
  onAudition: ReturnType<typeof vi.fn<(music: LibraryMusic) => void>>;
  startDrag: ReturnType<
    typeof vi.fn<(bytes: Uint8Array, name: string) => Promise<void>>
  >;
}

function Harness(props: {
  bridge: Api;
  native: boolean;
  stack: StackRecord;
  drawn: Drawn;
}) {
  const drawer = useLibraryDrawer();
  return (
    <div className="plugin">
      <button type="button" onClick={drawer.toggle}>
        Library
      </button>
      <LibraryDrawer
        drawer={drawer}
        bridge={props.bridge}
        native={props.native}
        stack={props.stack}
        settings={defaultSettings}
        bpm={128}
        previewing={false}
        onStopPreview={() => {}}
        setStatus={props.drawn.setStatus}
        onLoad={props.drawn.onLoad}
        onAudition={props.drawn.onAudition}
      />
    </div>
  );
}

async function draw(
  files: Record<string, FakeFiles> = folder(),
  { native = true, stack = stackOf(lead) } = {},
): Promise<Drawn> {
  const library = fakeLibrary(files);
  const drawn: Drawn = {
    library,
    setStatus: vi.fn(),
    onLoad: vi.fn(),
    onAudition: vi.fn(),
    startDrag: vi.fn(async () => undefined),
  };
  const bridge = { ...library, startDrag: drawn.startDrag } as unknown as Api;
  render(
    <Harness bridge={bridge} native={native} stack={stack} drawn={drawn} />,
  );
  fireEvent.click(screen.getByRole("button", { name: "Library" }));
  if (native) await screen.findByText(/ of \d+ items/);
  return drawn;
}

const names = () =>
  screen
    .queryAllByRole("listitem")
    .map((row) => row.querySelector("b")?.textContent);
const row = (name: string) =>
  screen
    .getAllByRole("listitem")
    .find((r) => r.querySelector("b")?.textContent === name) as HTMLElement;
const choose = (label: string, value: string) =>
  fireEvent.change(screen.getByRole("combobox", { name: label }), {
    target: { value },
  });

describe("the library drawer", () => {
  it("says outside the plug-in that the library needs it, and asks nothing", async () => {
    const { library } = await draw(folder(), { native: false });
    const dialog = screen.getByRole("dialog", { name: "Library" });
    expect(dialog.textContent).toContain(
      "The library works inside the plugin only.",
    );
    expect(screen.queryByRole("searchbox")).toBeNull();
    expect(library.files.size).toBe(4);
  });

  it("takes the focus as it opens and closes on Escape", async () => {
    await draw();
    const dialog = screen.getByRole("dialog", { name: "Library" });
    expect(document.activeElement).toBe(dialog);
    fireEvent.keyDown(screen.getByRole("searchbox"), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("lists every entry newest first with part, key, length, tempo, tags and stars; a damaged one with its file and reason", async () => {
    await draw();
    expect(names()).toEqual([
      "Night acid",
      "Kick roll",
      "A lead #537",
      "broken.lumeno.json",
    ]);
    const night = row("Night acid");
    expect(night.textContent).toContain(
      "Acid line · D Minor · 8 bars · 140 BPM",
    );
    expect(
      within(night).getByRole("button", { name: "Tags of Night acid" })
        .textContent,
    ).toBe("dark · 303");
    const stars = within(night).getByRole("group", {
      name: "Rating of Night acid",
    });
    expect(
      within(stars)
        .getAllByRole("button")
        .map((b) => b.getAttribute("aria-pressed")),
    ).toEqual(["true", "true", "true", "true", "false"]);
    const broken = row("broken.lumeno.json");
    expect(broken.textContent).toContain("Damaged: not JSON");
    expect(within(broken).queryByRole("button", { name: "Load" })).toBeNull();
    expect(within(broken).queryByRole("group")).toBeNull();
  });

  it.each<[string, () => void, (string | undefined)[]]>([
    [
      "searches tags",
      () =>
        fireEvent.change(screen.getByRole("searchbox"), {
          target: { value: "303" },
        }),
      ["Night acid"],
    ],
    [
      "searches names",
      () =>
        fireEvent.change(screen.getByRole("searchbox"), {
          target: { value: "KICK" },
        }),
      ["Kick roll"],
    ],
    ["filters by part", () => choose("Part", "drums"), ["Kick roll"]],
    ["filters by key", () => choose("Key", "9"), ["Kick roll", "A lead #537"]],
    ["filters by length", () => choose("Bars", "8"), ["Night acid"]],
    [
      "filters by rating",
      () => choose("Minimum rating", "4"),
      ["Night acid", "Kick roll"],
    ],
    [
      "sorts by name",
      () => choose("Sort", "name"),
      ["A lead #537", "broken.lumeno.json", "Kick roll", "Night acid"],
    ],
    [
      "sorts by rating",
      () => choose("Sort", "rating"),
      ["Kick roll", "Night acid", "A lead #537", "broken.lumeno.json"],
    ],
  ])("%s", async (_, act, expected) => {
    await draw();
    act();
    expect(names()).toEqual(expected);
  });

  it("holds only the rows in view of 10,000, and draws others as it scrolls", async () => {
    const files: Record<string, FakeFiles> = {};
    const one = patternFiles(lead);
    for (let i = 0; i < 10_000; i++)
      files[`item ${String(i).padStart(5, "0")}`] = one;
    await draw(files);
    expect(screen.getByText("10000 of 10000 items")).toBeTruthy();
    const drawn = screen.getAllByRole("listitem").length;
    expect(drawn).toBeGreaterThan(5);
    expect(drawn).toBeLessThan(30);
    const list = screen.getByRole("list", { name: "Library items" });
    const firstRow = () => screen.getAllByRole("listitem")[0];
    expect(
      within(firstRow()).getByRole("button", { name: "Tags of A lead #537" }),
    ).toBeTruthy();
    list.scrollTop = 68 * 5000;
    fireEvent.scroll(list);
    expect(screen.getAllByRole("listitem").length).toBe(drawn + 4);
    const inner = list.firstElementChild?.firstElementChild as HTMLElement;
    expect(inner.style.transform).toBe(`translateY(${68 * 4996}px)`);
  });

  it("auditions a row on a click and loads it with Load", async () => {
    const { onAudition, onLoad, setStatus } = await draw();
    fireEvent.click(within(row("Night acid")).getByText("Night acid"));
    await waitFor(() => expect(onAudition).toHaveBeenCalledTimes(1));
    expect(onAudition.mock.calls[0][0]).toEqual({
      name: "Night acid",
      pattern: acid,
    });
    expect(setStatus).toHaveBeenLastCalledWith(
      'Playing "Night acid" from the library. Load puts it on the page.',
    );
    fireEvent.click(
      within(row("A lead #537")).getByRole("button", { name: "Load" }),
    );
    await waitFor(() =>
      expect(onLoad).toHaveBeenCalledWith({
        name: "A lead #537",
        pattern: lead,
      }),
    );
  });

  it("drags the item's own file, and when it is missing one the page writes", async () => {
    const files = folder();
    files["A lead"] = { ...files["A lead"], midi: null };
    const { library, startDrag } = await draw(files);
    const drag = (name: string) => {
      const pick = within(row(name))
        .getByText(name)
        .closest("button") as HTMLElement;
      fireEvent.mouseDown(pick, { button: 0, clientX: 10, clientY: 10 });
      fireEvent.mouseMove(pick, { buttons: 1, clientX: 20, clientY: 10 });
    };
    drag("Night acid");
    await waitFor(() => expect(library.dragged).toEqual(["Night acid"]));
    drag("A lead #537");
    await waitFor(() => expect(startDrag).toHaveBeenCalledTimes(1));
    expect(startDrag.mock.calls[0][1]).toBe("A lead.mid");
    expect(startDrag.mock.calls[0][0]).toEqual(patternFiles(lead).midi);
  });

  it("edits tags in place and rates with the stars, reading the list again", async () => {
    const { library } = await draw();
    fireEvent.click(
      screen.getByRole("button", { name: "Tags of A lead #537" }),
    );
    const field = screen.getByRole("textbox", { name: "Tags of A lead #537" });
    fireEvent.change(field, { target: { value: "intro, bright" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() =>
      expect(
        screen.getByRole("button", { name: "Tags of A lead #537" }).textContent,
      ).toBe("intro · bright"),
    );
    fireEvent.click(
      within(row("A lead #537")).getByRole("button", { name: "5 stars" }),
    );
    await waitFor(() =>
      expect(
        within(row("A lead #537"))
          .getByRole("button", { name: "5 stars" })
          .getAttribute("aria-pressed"),
      ).toBe("true"),
    );
    const stored = readLibraryItem(library.files.get("A lead")?.item ?? "");
    expect("item" in stored && [stored.item.tags, stored.item.rating]).toEqual([
      ["intro", "bright"],
      5,
    ]);
  });

  it("deletes only once asked twice", async () => {
    const { setStatus } = await draw();
    fireEvent.click(screen.getByRole("button", { name: "Delete Kick roll" }));
    fireEvent.click(
      within(row("Kick roll")).getByRole("button", { name: "Keep" }),
    );
    expect(names()).toContain("Kick roll");
    fireEvent.click(screen.getByRole("button", { name: "Delete Kick roll" }));
    fireEvent.click(
      within(row("Kick roll")).getByRole("button", { name: "Yes, delete" }),
    );
    await waitFor(() => expect(names()).not.toContain("Kick roll"));
    expect(setStatus).toHaveBeenLastCalledWith(
      'Deleted "Kick roll" from the library.',
    );
  });

  it("saves the whole stack or the selected part with name, tags and rating", async () => {
    const stack = { ...addLayer(stackOf(lead), acid), selected: 0 };
    const { library, setStatus } = await draw({}, { stack });
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    const form = screen.getByRole("form", { name: "Save to library" });
    const name = within(form).getByRole("textbox", {
      name: "Name",
    }) as HTMLInputElement;
    expect(name.value).toBe("A stack #537");
    fireEvent.click(
      within(form).getByRole("button", { name: "Selected part" }),
    );
    expect(name.value).toBe("A lead #537");
    fireEvent.click(within(form).getByRole("button", { name: "Whole stack" }));
    fireEvent.change(name, { target: { value: "Warehouse" } });
    fireEvent.change(within(form).getByRole("textbox", { name: "Tags" }), {
      target: { value: "dark, 303" },
    });
    fireEvent.click(
      within(within(form).getByRole("group", { name: "Rating" })).getByRole(
        "button",
        { name: "3 stars" },
      ),
    );
    fireEvent.click(within(form).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(names()).toEqual(["Warehouse"]));
    expect(setStatus).toHaveBeenLastCalledWith(
      'Saved "Warehouse" to the library.',
    );
    expect(screen.queryByRole("form")).toBeNull();
    const stored = readLibraryItem(library.files.get("Warehouse")?.item ?? "");
    expect("item" in stored && stored.item).toMatchObject({
      kind: "stack",
      name: "Warehouse",
      tags: ["dark", "303"],
      rating: 3,
      bpm: 128,
      stack,
    });
  });

  it("keeps the form and the list as they were when the native side refuses the save", async () => {
    const { library, setStatus } = await draw(folder());
    library.refuseNext =
      "The disk is full, so nothing was saved to the library.";
    fireEvent.click(screen.getByRole("button", { name: "Save to library" }));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(setStatus).toHaveBeenLastCalledWith(
        "The disk is full, so nothing was saved to the library.",
        true,
      ),
    );
    expect(screen.getByRole("form", { name: "Save to library" })).toBeTruthy();
    expect(library.files.size).toBe(4);
    expect(names()).toHaveLength(4);
  });
});
