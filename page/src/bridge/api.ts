import { downloadFile } from "../midi/download";
import type { ProviderId } from "../state/document";
import { isLiveMode, type LiveMode } from "../state/live";
import { bytesToBase64 } from "./base64";
import {
  trackEditorPresence,
  type EditorEvent,
  type EditorState,
} from "./editorPresence";
import {
  toLibraryDone,
  toLibraryFiles,
  toLibraryList,
  toLibrarySaved,
  type LibraryChanges,
  type LibraryFiles,
  type LibraryList,
} from "./libraryAnswers";
import { callNative, nativeAvailable, onNativeEvent } from "./native";

/** What `getHostInfo` reports: a bpm of 0 or less means the host reports no tempo. */
export interface HostInfo {
  bpm: number;
  playing: boolean;
  version: string;
  format: string;
  midiFolder: string;
}

/** What `getLiveState` reports of the MIDI played into the plug-in. */
export interface LiveState {
  /** The live-input mode the processor runs in. */
  mode: LiveMode;
  /** Semitones of the lowest held key from middle C. */
  transposition: number;
  /** How many keys are held. */
  held: number;
  /** Whether a released key still has its effect. */
  latched: boolean;
  /** In Trigger mode whether the layers may sound now; in the others whether the host plays them. */
  sounding: boolean;
}

/** The answer of `aiRequest`: HTTP status (0 when no answer), reply body, and a user-facing error ("" on success). */
export interface AiResult {
  status: number;
  body: string;
  error: string;
}

/** Where the page keeps its document when it runs in an ordinary browser. */
export const devStateKey = "lumeno_plugin_dev_state";

/** The host as the page sees it outside the plug-in: stopped, without tempo. */
export const browserHostInfo: Readonly<HostInfo> = {
  bpm: 0,
  playing: false,
  version: "dev",
  format: "Browser",
  midiFolder: "",
};

/** Live input as the page sees it outside the plug-in, where no MIDI comes in. */
export const browserLiveState: Readonly<LiveState> = {
  mode: "off",
  transposition: 0,
  held: 0,
  latched: false,
  sounding: false,
};

export type { EditorEvent } from "./editorPresence";
export type {
  LibraryChanges,
  LibraryFiles,
  LibraryList,
} from "./libraryAnswers";

// Followed from the script's start, so a screen mounted later still knows of every event.
const editorPresence = trackEditorPresence(onNativeEvent);

/** The error an AI request reports outside the plug-in. */
export const aiOutsidePluginError =
  "AI with your own key works inside the plugin only.";

/** The error every library function reports outside the plug-in. */
export const libraryOutsidePluginError =
  "The library works inside the plugin only.";

// Answers cross the bridge as JSON; reading them member by member lets callers
// trust the declared types even if the native side sends something unexpected.
function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function num(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function members(value: unknown): Record<string, unknown> {
  return typeof value === "object" && value !== null
    ? (value as Record<string, unknown>)
    : {};
}

function toHostInfo(value: unknown): HostInfo {
  const m = members(value);
  return {
    bpm: num(m.bpm),
    playing: m.playing === true,
    version: text(m.version),
    format: text(m.format),
    midiFolder: text(m.midiFolder),
  };
}

function toLiveState(value: unknown): LiveState {
  const m = members(value);
  return {
    mode: isLiveMode(m.mode) ? m.mode : "off",
    transposition: num(m.transposition),
    held: num(m.held),
    latched: m.latched === true,
    sounding: m.sounding === true,
  };
}

function toAiResult(value: unknown): AiResult {
  const m = members(value);
  return { status: num(m.status), body: text(m.body), error: text(m.error) };
}

// Storage may be switched off in a browser; the fallback then behaves as if
// nothing were stored rather than failing the page.
function readDevState(): string {
  try {
    return localStorage.getItem(devStateKey) ?? "";
  } catch {
    return "";
  }
}

function writeDevState(document: string): void {
  try {
    localStorage.setItem(devStateKey, document);
  } catch {
    // Nowhere to keep it: the document lives only as long as the page.
  }
}

/** The native functions, one operation each; every promise resolves (never rejects), with a browser fallback outside the plug-in. */
export const api = {
  /** The stored UI-state document text; "" when nothing is stored. */
  async getUiState(): Promise<string> {
    return nativeAvailable
      ? text(await callNative("getUiState"))
      : readDevState();
  },

  /** Stores the UI-state document text. */
  async setUiState(document: string): Promise<void> {
    if (nativeAvailable) await callNative("setUiState", document);
    else writeDevState(document);
  },

  /** Tempo, transport and identity of the host. */
  async getHostInfo(): Promise<HostInfo> {
    return nativeAvailable
      ? toHostInfo(await callNative("getHostInfo"))
      : { ...browserHostInfo };
  },

  /** What the MIDI played into the plug-in does now. */
  async getLiveState(): Promise<LiveState> {
    return nativeAvailable
      ? toLiveState(await callNative("getLiveState"))
      : { ...browserLiveState };
  },

  /** Starts dragging the MIDI file into the host; callers need not wait for it. */
  async startDrag(
    bytes: Uint8Array<ArrayBuffer>,
    fileName: string,
  ): Promise<void> {
    if (nativeAvailable)
      await callNative("startDrag", bytesToBase64(bytes), fileName);
    else downloadFile(bytes, fileName);
  },

  /** Offers the MIDI file in a save dialog. */
  async saveMidi(
    bytes: Uint8Array<ArrayBuffer>,
    fileName: string,
  ): Promise<void> {
    if (nativeAvailable)
      await callNative("saveMidi", bytesToBase64(bytes), fileName);
    else downloadFile(bytes, fileName);
  },

  /** Opens an address in the system's browser. */
  async openUrl(url: string): Promise<void> {
    if (nativeAvailable) await callNative("openUrl", url);
    else window.open(url, "_blank", "noopener");
  },

  /** Stores the provider's API key (an empty key removes it); true when stored. */
  async setApiKey(provider: ProviderId, key: string): Promise<boolean> {
    return nativeAvailable
      ? (await callNative("setApiKey", provider, key)) === true
      : false;
  },

  /** Whether a key is stored for the provider. */
  async hasApiKey(provider: ProviderId): Promise<boolean> {
    return nativeAvailable
      ? (await callNative("hasApiKey", provider)) === true
      : false;
  },

  /** Sends a request to the provider's API through the native proxy, which adds the stored key. */
  async aiRequest(
    provider: ProviderId,
    path: string,
    body = "",
  ): Promise<AiResult> {
    return nativeAvailable
      ? toAiResult(await callNative("aiRequest", provider, path, body))
      : { status: 0, body: "", error: aiOutsidePluginError };
  },

  /** The library folder's entries, in id order. */
  async libraryList(): Promise<LibraryList> {
    return nativeAvailable
      ? toLibraryList(await callNative("libraryList"))
      : { folder: "", entries: [], error: libraryOutsidePluginError };
  },

  /** An item's text and MIDI bytes. */
  async libraryRead(id: string): Promise<LibraryFiles> {
    return nativeAvailable
      ? toLibraryFiles(await callNative("libraryRead", id))
      : { item: "", midi: null, error: libraryOutsidePluginError };
  },

  /** Saves an item's text and its MIDI file under a base name made from `name`; gives the new id. */
  async librarySave(
    itemText: string,
    midi: Uint8Array,
    name: string,
  ): Promise<{ id: string; error: string }> {
    return nativeAvailable
      ? toLibrarySaved(
          await callNative("librarySave", itemText, bytesToBase64(midi), name),
        )
      : { id: "", error: libraryOutsidePluginError };
  },

  /** Changes a good item's tags, rating or name; its id stays. */
  async libraryUpdate(
    id: string,
    changes: LibraryChanges,
  ): Promise<{ error: string }> {
    return nativeAvailable
      ? toLibraryDone(await callNative("libraryUpdate", id, changes))
      : { error: libraryOutsidePluginError };
  },

  /** Moves an item's files to the system's trash. */
  async libraryDelete(id: string): Promise<{ error: string }> {
    return nativeAvailable
      ? toLibraryDone(await callNative("libraryDelete", id))
      : { error: libraryOutsidePluginError };
  },

  /** Opens the library folder in the file manager, making it first; true when opened. */
  async libraryReveal(): Promise<boolean> {
    return nativeAvailable
      ? (await callNative("libraryReveal")) === true
      : false;
  },

  /** Starts the system's file drag of an item's MIDI file; false when it could not. */
  async libraryDrag(id: string): Promise<boolean> {
    return nativeAvailable
      ? (await callNative("libraryDrag", id)) === true
      : false;
  },

  /** Calls `handler` at each of the editor's events; returns the function that stops that. */
  onEditorEvent(event: EditorEvent, handler: () => void): () => void {
    return editorPresence.on(event, handler);
  },

  /** Whether the editor is closed now, and how many times the page was shown again. */
  editorState(): EditorState {
    return editorPresence.state();
  },
};

/** The shape of `api`, for components that take a stand-in in tests. */
export type Api = typeof api;
