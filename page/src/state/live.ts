// The live-input settings: how MIDI played into the plug-in steers its playback. The
// processor reads them from the document as the page writes them, so both sides read
// a damaged or missing member the same way: as its default.

/** What incoming keys do: nothing, transpose the layers, or start and stop them. */
export type LiveMode = "off" | "transpose" | "trigger";

/** Where a key's start waits for in Trigger mode: at once, the next sixteenth, beat or bar. */
export type LiveQuantise = "off" | "1/16" | "beat" | "bar";

/** The live-input settings of the document, `settings.live`. */
export interface LiveSettings {
  mode: LiveMode;
  /** Whether incoming notes also go out unchanged. */
  through: boolean;
  /** The MIDI channel listened to, 1..16, or 0 for any channel. */
  channel: number;
  quantise: LiveQuantise;
  /** Whether keys keep their effect after release. */
  latch: boolean;
}

/** The modes in menu order. */
export const liveModes: readonly LiveMode[] = ["off", "transpose", "trigger"];

/** The quantise choices in menu order. */
export const liveQuantises: readonly LiveQuantise[] = [
  "off",
  "1/16",
  "beat",
  "bar",
];

/** The highest MIDI channel. */
export const maxLiveChannel = 16;

/** Live input of a fresh page, and of documents from before it: input is ignored. */
export const defaultLive: Readonly<LiveSettings> = {
  mode: "off",
  through: false,
  channel: 0,
  quantise: "beat",
  latch: false,
};

/** Whether a value is one of the modes' exact texts. */
export function isLiveMode(value: unknown): value is LiveMode {
  return liveModes.includes(value as LiveMode);
}

function isLiveQuantise(value: unknown): value is LiveQuantise {
  return liveQuantises.includes(value as LiveQuantise);
}

function isLiveChannel(value: unknown): value is number {
  return (
    Number.isInteger(value) &&
    (value as number) >= 0 &&
    (value as number) <= maxLiveChannel
  );
}

/**
 * Stored live settings read member by member: a member missing, of the wrong type or out
 * of range reads as its default, and anything but an object as all defaults.
 * readLive({ mode: "trigger", channel: 17 }) is trigger mode on any channel.
 */
export function readLive(value: unknown): LiveSettings {
  const m =
    typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : {};
  return {
    mode: isLiveMode(m.mode) ? m.mode : defaultLive.mode,
    through: m.through === true,
    channel: isLiveChannel(m.channel) ? m.channel : defaultLive.channel,
    quantise: isLiveQuantise(m.quantise) ? m.quantise : defaultLive.quantise,
    latch: m.latch === true,
  };
}
