import type { Api, LibraryChanges } from "../../bridge/api";
import type { LibraryEntry } from "../../library/libraryItem";
import {
  fallbackDragFile,
  musicOfFiles,
  type LibraryMusic,
} from "../../library/libraryMusic";
import { librarySaveFiles, type SaveDraft } from "../../library/saveDraft";
import type { KeyRecord } from "../../music/scales";
import type { Settings } from "../../state/document";
import type { StackRecord } from "../../state/stack";

/** The library functions the drawer calls. */
export type LibraryBridge = Pick<
  Api,
  | "libraryList"
  | "libraryRead"
  | "librarySave"
  | "libraryUpdate"
  | "libraryDelete"
  | "libraryReveal"
  | "libraryDrag"
  | "startDrag"
>;

/** What the drawer's actions need of the page. */
export interface LibraryActionsInput {
  bridge: LibraryBridge;
  /** The stack as the page holds it, the settings and the tempo in force, for a save. */
  stack: StackRecord;
  settings: Pick<Settings, "swing" | "shape" | "root" | "scale">;
  bpm: number;
  setStatus: (text: string, error?: boolean) => void;
  /** Puts the music on the page as one undo step. */
  onLoad: (music: LibraryMusic) => void;
  /** Plays the music in the preview in place of what plays now. */
  onAudition: (music: LibraryMusic) => void;
  /** Reads the folder again. */
  refresh: () => Promise<void>;
}

/** The status after a save. */
export function savedStatus(name: string): string {
  return `Saved "${name}" to the library.`;
}

/** The status after a delete. */
export function deletedStatus(name: string): string {
  return `Deleted "${name}" from the library.`;
}

/** The status while an entry is auditioned. */
export function auditionStatus(name: string): string {
  return `Playing "${name}" from the library. Load puts it on the page.`;
}

/** The status after a load. */
export function loadedStatus(name: string): string {
  return `Loaded "${name}" from the library. Undo brings back what was there.`;
}

/** The status when neither the library's drag nor the page's own could start. */
export const dragFailedStatus =
  "That item has no MIDI file to drag, so nothing was dragged.";

/**
 * The drawer's actions on entries. Every failure the native side reports goes to the
 * status line as an error, and the page is left as it was.
 */
export function libraryActions(input: LibraryActionsInput) {
  const { bridge, setStatus } = input;
  const key: KeyRecord = {
    root: input.settings.root,
    scale: input.settings.scale,
  };

  const music = async (entry: LibraryEntry): Promise<LibraryMusic | null> => {
    const found = musicOfFiles(entry, await bridge.libraryRead(entry.id), key);
    if ("error" in found) {
      setStatus(found.error, true);
      return null;
    }
    return found;
  };

  /** Runs a change the native side may refuse; the list is read again after it is done. */
  const change = async (
    done: Promise<{ error: string }>,
    status: string | null,
  ): Promise<boolean> => {
    const { error } = await done;
    if (error !== "") {
      setStatus(error, true);
      return false;
    }
    if (status !== null) setStatus(status);
    await input.refresh();
    return true;
  };

  return {
    async audition(entry: LibraryEntry): Promise<void> {
      const found = await music(entry);
      if (found === null) return;
      input.onAudition(found);
      setStatus(auditionStatus(found.name));
    },

    async load(entry: LibraryEntry): Promise<void> {
      const found = await music(entry);
      if (found === null) return;
      input.onLoad(found);
      setStatus(loadedStatus(found.name));
    },

    /** The item's own file; when the native side cannot drag it, one the page writes. */
    async drag(entry: LibraryEntry): Promise<void> {
      if (await bridge.libraryDrag(entry.id)) return;
      const file = fallbackDragFile(entry, await bridge.libraryRead(entry.id));
      if (file === null) setStatus(dragFailedStatus, true);
      else await bridge.startDrag(file.bytes, file.fileName);
    },

    update(entry: LibraryEntry, changes: LibraryChanges): Promise<boolean> {
      return change(bridge.libraryUpdate(entry.id, changes), null);
    },

    remove(entry: LibraryEntry): Promise<boolean> {
      return change(bridge.libraryDelete(entry.id), deletedStatus(entry.name));
    },

    /** Saves what the draft asks for; true when it was saved. */
    async save(draft: SaveDraft): Promise<boolean> {
      const files = librarySaveFiles(
        input.stack,
        input.settings,
        input.bpm,
        draft,
        new Date(),
      );
      if ("error" in files) {
        setStatus(files.error, true);
        return false;
      }
      const saved = bridge.librarySave(files.itemText, files.midi, files.name);
      return change(saved, savedStatus(files.name));
    },
  };
}
