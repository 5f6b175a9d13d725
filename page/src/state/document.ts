import { cleanNotes } from "../music/cleanNotes";
import { noteNames, wrap } from "../music/notes";
import { isBarChoice, isPartId, type PartId } from "../music/parts";
import { isScaleId, type ScaleId } from "../music/scales";
import { isSeed } from "../music/seed";
import { defaultShape, readShape, type Shape } from "../music/shape";
import { isSoundId, type SoundId } from "../music/sounds";
import { isKeepMode, type KeepMode } from "../music/variation";
import type { Progression } from "../music/progressions";
import { defaultGrid, isGridId, type GridId } from "../music/grid";
import { defaultLive, readLive, type LiveSettings } from "./live";
import type { PatternRecord } from "./pattern";
import {
  channelCount,
  maxLayers,
  selectedPattern,
  stackOf,
  type LayerRecord,
  type StackRecord,
} from "./stack";

/** The AI providers a user can choose. */
export type ProviderId = "anthropic" | "openai";

/** The generation engine: the built-in generators or AI with the user's own key. */
export type EngineId = "builtin" | "key";

/** What Save and the drag hand over: every sounding layer of the stack, or the selected part alone. */
export type ExportScope = "stack" | "part";

/** The preview synthesizer's settings; the four knobs run from 0 to 1. */
export interface PreviewSettings {
  sound: SoundId;
  kick: boolean;
  volume: number;
  filter: number;
  reso: number;
  reverb: number;
}

/** Every control setting of the main screen, in the order a fresh page writes them. */
export interface Settings {
  part: PartId;
  root: number;
  scale: ScaleId;
  bars: number;
  bpm: number;
  followHost: boolean;
  snap: boolean;
  engine: EngineId;
  provider: ProviderId;
  model: string;
  idea: string;
  preview: PreviewSettings;
  lock: KeepMode;
  exportScope: ExportScope;
  /** Swing, 0 to 1: how far off-sixteenths are played late (see music/swing.ts). */
  swing: number;
  /** Whether the drum part plays its kick lane; false is "Drums without kick". */
  drumKick: boolean;
  /** What a press on the piano roll does: start the file drag, or edit notes. */
  rollMode: RollMode;
  /** The grid the roll's edits snap to. */
  grid: GridId;
  /** The Shape controls the next pattern is made with; they show the selected layer's. */
  shape: Shape;
  /** How MIDI played into the plug-in steers its playback; mode "off" ignores it. */
  live: LiveSettings;
}

/** The piano roll's modes: "drag" hands the file to the DAW, "edit" edits notes. */
export type RollMode = "drag" | "edit";

/**
 * The UI-state document: everything the page keeps across reloads and host sessions.
 * `pattern` is always the stack's selected pattern, so a reader that knows only
 * `pattern` still sees the part being edited.
 */
export interface UiDocument {
  v: 1;
  settings: Settings;
  pattern: PatternRecord | null;
  midiOut: boolean;
  stack: StackRecord;
}

/** Preview settings of a fresh page. */
export const defaultPreview: Readonly<PreviewSettings> = {
  sound: "auto",
  kick: true,
  volume: 0.8,
  filter: 1,
  reso: 0,
  reverb: 0.5,
};

/** Settings of a fresh page; their member order is the order the document is written in. */
export const defaultSettings: Readonly<Settings> = {
  part: "lead",
  root: 9,
  scale: "minor",
  bars: 4,
  bpm: 142,
  followHost: true,
  snap: true,
  engine: "builtin",
  provider: "anthropic",
  model: "",
  idea: "",
  preview: defaultPreview,
  lock: "none",
  exportScope: "stack",
  swing: 0,
  drumKick: true,
  rollMode: "drag",
  grid: defaultGrid,
  shape: defaultShape,
  live: defaultLive,
};

/** The longest idea text kept, in UTF-16 code units. */
export const maxIdeaLength = 500;

type Members = Record<string, unknown>;

function isRecord(value: unknown): value is Members {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A finite number clamped to 0..1, or the fallback for anything else (texts included): clampUnit(2, 0.8) is 1. */
export function clampUnit(value: unknown, fallback: number): number {
  return isFiniteNumber(value) ? Math.min(1, Math.max(0, value)) : fallback;
}

/** A valid preview settings record made from any value, each invalid member replaced by its default. */
export function normalizePreview(value: unknown): PreviewSettings {
  const m: Members =
    typeof value === "object" && value !== null ? (value as Members) : {};
  return {
    sound: isSoundId(m.sound) ? m.sound : defaultPreview.sound,
    kick: typeof m.kick === "boolean" ? m.kick : defaultPreview.kick,
    volume: clampUnit(m.volume, defaultPreview.volume),
    filter: clampUnit(m.filter, defaultPreview.filter),
    reso: clampUnit(m.reso, defaultPreview.reso),
    reverb: clampUnit(m.reverb, defaultPreview.reverb),
  };
}

function normalizeSettings(stored: unknown): Settings {
  const given = isRecord(stored) ? stored : {};
  // Spreading keeps the known members in default order and appends members this
  // page does not know in their stored order, so a newer page's settings survive.
  const s: Members = { ...defaultSettings, ...given };
  // Documents of the earlier layout kept the preview members directly in settings.
  const previewSource = given.preview == null ? stored : given.preview;

  s.part = isPartId(s.part) ? s.part : defaultSettings.part;
  s.root = isRoot(s.root) ? s.root : defaultSettings.root;
  s.scale = isScaleId(s.scale) ? s.scale : defaultSettings.scale;
  s.bars = isBarChoice(s.bars) ? s.bars : defaultSettings.bars;
  s.bpm = isFiniteNumber(s.bpm) ? s.bpm : defaultSettings.bpm;
  s.engine = s.engine === "key" ? "key" : "builtin";
  s.provider = s.provider === "openai" ? "openai" : "anthropic";
  s.model = typeof s.model === "string" ? s.model : defaultSettings.model;
  s.idea = typeof s.idea === "string" ? s.idea.slice(0, maxIdeaLength) : "";
  s.preview = isRecord(stored)
    ? normalizePreview(previewSource)
    : { ...defaultPreview };
  s.lock = isKeepMode(s.lock) ? s.lock : defaultSettings.lock;
  s.exportScope = s.exportScope === "part" ? "part" : "stack";
  s.swing = clampUnit(s.swing, defaultSettings.swing);
  s.drumKick = s.drumKick !== false;
  s.rollMode = s.rollMode === "edit" ? "edit" : "drag";
  s.grid = isGridId(s.grid) ? s.grid : defaultGrid;
  s.shape = readShape(s.shape);
  s.live = readLive(s.live);
  // The checkboxes show any stored value by its truth; a value that is not a boolean
  // (an object, say) would make drawing the checkbox throw, so it is kept as its truth.
  s.followHost = Boolean(s.followHost);
  s.snap = Boolean(s.snap);
  return s as unknown as Settings;
}

function isRoot(value: unknown): value is number {
  return (
    Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 11
  );
}

/**
 * A stored pattern made as sound as a freshly made one: length, key and part validated
 * like the settings, non-objects dropped from the note list and the rest cleaned for the
 * pattern's length. A name that is not a text becomes root and part, as in "A lead".
 * A `seed` that is not a whole number 0..2^32 − 1 and an `ai` or `edited` other than
 * true are dropped. Other members are kept as stored. Null when the value has no note list.
 */
export function normalizePattern(value: unknown): PatternRecord | null {
  if (!isRecord(value) || !Array.isArray(value.notes)) return null;
  // A project saved by a damaged or altered page must still open: a null note or a
  // pitch of 1e9 would otherwise break the roll, the preview and the MIDI file.
  const bars = isBarChoice(value.bars) ? value.bars : defaultSettings.bars;
  const root = isRoot(value.root) ? value.root : defaultSettings.root;
  const part = isPartId(value.part) ? value.part : defaultSettings.part;
  const notes: readonly unknown[] = value.notes;
  const pattern: Members = {
    ...value,
    name:
      typeof value.name === "string"
        ? value.name
        : `${noteNames[root]} ${part}`,
    bars,
    root,
    scale: isScaleId(value.scale) ? value.scale : defaultSettings.scale,
    part,
    notes: cleanNotes(notes.filter(isRecord), bars * 4),
  };
  // A damaged seed or AI mark would be shown and copied as it is; without one the
  // pattern plays on as a pattern of unknown origin. The record is our own copy.
  if (!isSeed(pattern.seed)) delete pattern.seed;
  if (pattern.ai !== true) delete pattern.ai;
  if (pattern.edited !== true) delete pattern.edited;
  // A pattern made before the Shape controls, or with all of them at the default,
  // stores none; a damaged one reads member by member as the generators would.
  if (pattern.shape !== undefined) pattern.shape = readShape(pattern.shape);
  return pattern as unknown as PatternRecord;
}

/** Four whole scale degrees, each brought into 0..6; null for anything else. */
function normalizeProgression(value: unknown): Progression | null {
  if (!Array.isArray(value) || value.length !== 4) return null;
  if (!value.every((degree) => Number.isInteger(degree))) return null;
  const [a, b, c, d] = (value as number[]).map((degree) => wrap(degree, 7));
  return [a, b, c, d];
}

/** A stored layer cleaned like its pattern: null without a usable pattern, channel 1 and switches off where invalid. */
function normalizeLayer(value: unknown): LayerRecord | null {
  if (!isRecord(value)) return null;
  const pattern = normalizePattern(value.pattern);
  if (pattern === null) return null;
  const channel = value.channel;
  const valid =
    Number.isInteger(channel) &&
    (channel as number) >= 1 &&
    (channel as number) <= channelCount;
  return {
    ...value,
    pattern,
    channel: valid ? (channel as number) : 1,
    muted: value.muted === true,
    solo: value.solo === true,
  };
}

/**
 * A stored stack made valid: layers without a usable pattern dropped, at most six kept,
 * the rest cleaned; a progression that is not four whole degrees replaced by the one
 * the first layer fits best; the selection kept inside the stack. A stack without
 * layers takes the stored `pattern` as its one layer on channel 1, as a document of a
 * page without stacks means. Other members are kept as stored.
 */
export function normalizeStack(
  value: unknown,
  pattern: PatternRecord | null,
): StackRecord {
  const stored = isRecord(value) ? value : {};
  const list: readonly unknown[] = Array.isArray(stored.layers)
    ? stored.layers
    : [];
  const layers = list
    .map(normalizeLayer)
    .filter((layer) => layer !== null)
    .slice(0, maxLayers);
  const single = stackOf(layers.length > 0 ? layers[0].pattern : pattern);
  const selected = stored.selected;
  // The known members first, in the order a page writes them, then the unknown ones.
  return {
    ...{ progression: null, layers: null, selected: null },
    ...stored,
    progression: normalizeProgression(stored.progression) ?? single.progression,
    layers: layers.length > 0 ? layers : single.layers,
    selected:
      Number.isInteger(selected) &&
      (selected as number) >= 0 &&
      (selected as number) < layers.length
        ? (selected as number)
        : 0,
  };
}

/** The stored document text as a valid document, or null when it is not usable (not JSON, or not version 1). */
export function parseUiState(text: string): UiDocument | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(parsed) || parsed.v !== 1) return null;

  const stack = normalizeStack(parsed.stack, normalizePattern(parsed.pattern));
  return {
    v: 1,
    settings: normalizeSettings(parsed.settings),
    pattern: selectedPattern(stack),
    midiOut: parsed.midiOut !== false,
    stack,
  };
}

/**
 * The document as the compact JSON text that setUiState stores. Without a stack the
 * pattern is written as a one-layer stack on channel 1, which plays exactly as the
 * pattern alone.
 */
export function serializeUiState(
  settings: Settings,
  pattern: PatternRecord | null,
  midiOut: boolean,
  stack: StackRecord = stackOf(pattern),
): string {
  const document: UiDocument = { v: 1, settings, pattern, midiOut, stack };
  return JSON.stringify(document);
}
