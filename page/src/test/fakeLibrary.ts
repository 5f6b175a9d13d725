import type { LibraryChanges, LibraryFiles, LibraryList } from "../bridge/api";
import {
  entryOf,
  readLibraryItem,
  type LibraryEntry,
} from "../library/libraryItem";

// A library folder held in memory, answering as the native functions do: items by id,
// each an item text and MIDI bytes (either may be missing), listed in id order.

/** One item's files; "" and null stand for a missing file. */
export interface FakeFiles {
  item: string;
  midi: Uint8Array<ArrayBuffer> | null;
}

/** A library folder in memory with the seven library functions of the bridge. */
export function fakeLibrary(initial: Record<string, FakeFiles> = {}) {
  const files = new Map(Object.entries(initial));
  const library = {
    files,
    /** The error the next save, update or delete gives instead of changing anything. */
    refuseNext: "",
    dragged: [] as string[],
    revealed: 0,

    async libraryList(): Promise<LibraryList> {
      const ids = [...files.keys()].sort();
      return {
        folder: "/fake/Library",
        entries: ids.map(entryOfId),
        error: "",
      };
    },

    async libraryRead(id: string): Promise<LibraryFiles> {
      const found = files.get(id);
      if (found === undefined)
        return {
          item: "",
          midi: null,
          error: "That item is no longer in the library.",
        };
      return { ...found, error: "" };
    },

    async librarySave(
      itemText: string,
      midi: Uint8Array,
      name: string,
    ): Promise<{ id: string; error: string }> {
      const refused = takeRefusal();
      if (refused !== "") return { id: "", error: refused };
      if (!("item" in readLibraryItem(itemText)) || midi.length === 0)
        return {
          id: "",
          error: "That is not a library item, so nothing was saved.",
        };
      const id = freeId(name.replace(/[/\\]/g, "_") || "Lumeno");
      files.set(id, { item: itemText, midi: Uint8Array.from(midi) });
      return { id, error: "" };
    },

    async libraryUpdate(
      id: string,
      changes: LibraryChanges,
    ): Promise<{ error: string }> {
      const refused = takeRefusal();
      if (refused !== "") return { error: refused };
      const found = files.get(id);
      if (found === undefined || found.item === "")
        return { error: "That item is no longer in the library." };
      if (!("item" in readLibraryItem(found.item)))
        return { error: "That item is damaged, so it was left as it is." };
      const stored = JSON.parse(found.item) as Record<string, unknown>;
      files.set(id, {
        ...found,
        item: `${JSON.stringify({ ...stored, ...changes }, null, 2)}\n`,
      });
      return { error: "" };
    },

    async libraryDelete(id: string): Promise<{ error: string }> {
      const refused = takeRefusal();
      if (refused !== "") return { error: refused };
      if (!files.delete(id))
        return { error: "That item is no longer in the library." };
      return { error: "" };
    },

    async libraryReveal(): Promise<boolean> {
      library.revealed += 1;
      return true;
    },

    async libraryDrag(id: string): Promise<boolean> {
      if (files.get(id)?.midi == null) return false;
      library.dragged.push(id);
      return true;
    },
  };

  function takeRefusal(): string {
    const refused = library.refuseNext;
    library.refuseNext = "";
    return refused;
  }

  function freeId(base: string): string {
    const joiner = /\d$/.test(base) ? "_" : "";
    let id = base;
    for (let n = 2; files.has(id); n++) id = `${base}${joiner}${n}`;
    return id;
  }

  function entryOfId(id: string): LibraryEntry {
    const { item } = files.get(id) as FakeFiles;
    if (item === "") return { id, state: "midi", name: `${id}.mid` };
    const read = readLibraryItem(item);
    return "item" in read
      ? entryOf(id, read.item)
      : {
          id,
          state: "damaged",
          name: `${id}.lumeno.json`,
          reason: read.damaged,
        };
  }

  return library;
}
