import type { ReactNode } from "react";
import { seedText } from "../roll/noteEditing";

/** Properties of the meta row. */
export interface MetaRowProps {
  /** The pattern's name, or null without a pattern. */
  name: string | null;
  noteCount: number;
  range: string;
  /** The seed the pattern was drawn from, shown as a button that copies it. */
  seed?: number;
  /** Whether the AI made the pattern; it then has no seed and the row says "AI". */
  ai: boolean;
  /** Whether the pattern was changed by hand; its seed then reads "seed N · edited". */
  edited?: boolean;
  onCopySeed: (seed: number) => void;
  /** Whether the MIDI-out switch exists: only inside the plug-in. */
  native: boolean;
  midiOut: boolean;
  onMidiOut: (on: boolean) => void;
  /** Shown at the row's end: the export toggle of a stack. */
  children?: ReactNode;
}

/** Name, note count, pitch range and seed (or "AI") of the pattern, and the MIDI-out switch. */
export function MetaRow(props: MetaRowProps) {
  const { seed, onCopySeed } = props;
  return (
    <div className="meta">
      <b>{props.name ?? "–"}</b>
      <span>{props.noteCount} notes</span>
      <span>{props.range}</span>
      {seed !== undefined && (
        <button
          type="button"
          className="seed"
          title="Copy the seed"
          onClick={() => onCopySeed(seed)}
        >
          {seedText(seed, props.edited === true)}
        </button>
      )}
      {seed === undefined && props.ai && <span>AI</span>}
      {props.native && (
        <label className="chk inline" htmlFor="midiout">
          <input
            id="midiout"
            type="checkbox"
            checked={props.midiOut}
            onChange={(event) => props.onMidiOut(event.target.checked)}
          />
          MIDI out with DAW playback
        </label>
      )}
      {props.children}
    </div>
  );
}
