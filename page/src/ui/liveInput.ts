import type { LiveState } from "../bridge/api";
import {
  liveModes,
  liveQuantises,
  maxLiveChannel,
  type LiveMode,
  type LiveQuantise,
} from "../state/live";

/** One choice of a live-input menu: its stored value, its label and what it does. */
export interface LiveChoice<T> {
  value: T;
  label: string;
  title?: string;
}

const modeLabels: Readonly<Record<LiveMode, string>> = {
  off: "Off",
  transpose: "Transpose",
  trigger: "Trigger",
};

const quantiseLabels: Readonly<Record<LiveQuantise, string>> = {
  off: "Off",
  "1/16": "1/16",
  beat: "Beat",
  bar: "Bar",
};

/** What each mode does, as the Mode menu explains it. */
export const liveModeTips: Readonly<Record<LiveMode, string>> = {
  off: "MIDI input is ignored",
  transpose:
    "The lowest held key transposes every non-drum layer from middle C",
  trigger:
    "Layers play only while a key is held, restarting from the pattern's start",
};

/** The Mode menu's choices, in menu order. */
export const liveModeChoices: readonly LiveChoice<LiveMode>[] = liveModes.map(
  (value) => ({ value, label: modeLabels[value], title: liveModeTips[value] }),
);

/** The Trigger quantise menu's choices, in menu order. */
export const liveQuantiseChoices: readonly LiveChoice<LiveQuantise>[] =
  liveQuantises.map((value) => ({ value, label: quantiseLabels[value] }));

/** The Input channel menu's choices: 0 is any channel, then 1 to 16. */
export const liveChannelChoices: readonly LiveChoice<number>[] = Array.from(
  { length: maxLiveChannel + 1 },
  (_, value) => ({
    value,
    label: value === 0 ? "Any" : String(value),
  }),
);

/** The Latch switch's explanation. */
export const latchTip =
  "Keys keep their effect after release; in Trigger the next key stops";

/** The Through switch's explanation. */
export const throughTip = "Incoming notes also go out unchanged";

/** The Input channel menu's explanation. */
export const channelTip = "The MIDI channel listened to; Any takes all 16";

/** The Trigger quantise menu's explanation. */
export const quantiseTip =
  "Trigger mode: a key starts the layers at once or on the next 1/16, beat or bar";

/** Whether the quantise setting acts: only keys that trigger the layers wait for the grid. */
export function quantiseApplies(mode: LiveMode): boolean {
  return mode === "trigger";
}

/** Semitones as the indicator shows them: "+2", "0", "−5". */
function formatSemitones(semitones: number): string {
  const whole = Math.round(semitones);
  if (whole > 0) return `+${whole}`;
  if (whole < 0) return `\u2212${-whole}`;
  return "0";
}

/**
 * The header's live-input indicator, or null while live input is off:
 * "Live: Transpose +2", "Live: Trigger ▶ · latched", "Live: Trigger ■ · 2 held".
 */
export function liveIndicatorText(state: LiveState): string | null {
  if (state.mode === "off") return null;
  let text =
    state.mode === "transpose"
      ? `Live: Transpose ${formatSemitones(state.transposition)}`
      : `Live: Trigger ${state.sounding ? "▶" : "■"}`;
  if (state.latched) text += " · latched";
  if (state.held > 0) text += ` · ${state.held} held`;
  return text;
}
