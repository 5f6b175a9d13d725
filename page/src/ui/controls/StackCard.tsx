import { useState } from "react";
import { chordName } from "../../music/chords";
import { partLabels, type PartId } from "../../music/parts";
import {
  channelCount,
  keyPattern,
  maxLayers,
  type StackRecord,
} from "../../state/stack";
import { layerCss } from "../roll/layout";
import { PartOptions } from "./PartOptions";

/** Properties of the stack card. */
export interface StackCardProps {
  stack: StackRecord;
  /** An AI request runs: nothing may generate meanwhile. */
  busy: boolean;
  onSelect: (index: number) => void;
  onChannel: (index: number, channel: number) => void;
  onMute: (index: number) => void;
  onSolo: (index: number) => void;
  onRemove: (index: number) => void;
  onAdd: (part: PartId) => void;
  onNewProgression: () => void;
}

const channels = Array.from({ length: channelCount }, (_, i) => i + 1);

/** The stack: a row per layer to select, route, mute, solo or remove it, and the buttons that add a part or draw new chords. */
export function StackCard(props: StackCardProps) {
  const { stack, busy } = props;
  const [addPart, setAddPart] = useState<PartId>("bass");
  // The chords are named in the melodic layers' key; a stack of drums alone has none.
  const key = keyPattern(stack);
  const chords =
    key === null
      ? ""
      : stack.progression.map((degree) => chordName(key, degree)).join(" · ");
  return (
    <div className="card stack">
      <div className="stack-head">
        <b>Stack</b>
        <span title="The stack's chords, one per bar">{chords}</span>
      </div>
      {stack.layers.length === 0 && (
        <small>Generate a part, then add parts that fit it.</small>
      )}
      <ol className="layers">
        {stack.layers.map((layer, i) => {
          const n = i + 1;
          const { part, name } = layer.pattern;
          const selected = i === stack.selected;
          return (
            <li
              key={i}
              className={selected ? "layer sel" : "layer"}
              onClick={() => props.onSelect(i)}
            >
              <button
                type="button"
                className="layer-pick"
                aria-pressed={selected}
                aria-label={`Layer ${n}: ${partLabels[part]}, ${name}`}
                title={`${partLabels[part]} · ${name} (key ${n})`}
              >
                <span className="swatch" style={{ background: layerCss(i) }} />
                <span className="layer-part">{partLabels[part]}</span>
                <span className="layer-name">{name}</span>
              </button>
              <div className="layer-ctl">
                <select
                  aria-label={`Channel of layer ${n}`}
                  title="MIDI channel"
                  value={layer.channel}
                  onClick={(event) => event.stopPropagation()}
                  onChange={(event) =>
                    props.onChannel(i, Number(event.target.value))
                  }
                >
                  {channels.map((channel) => (
                    <option key={channel} value={channel}>
                      Ch {channel}
                    </option>
                  ))}
                </select>
                <button
                  type="button"
                  className={layer.muted ? "tog on" : "tog"}
                  aria-pressed={layer.muted}
                  aria-label={`Mute layer ${n}`}
                  title="Mute (M)"
                  onClick={(event) => {
                    event.stopPropagation();
                    props.onMute(i);
                  }}
                >
                  M
                </button>
                <button
                  type="button"
                  className={layer.solo ? "tog on" : "tog"}
                  aria-pressed={layer.solo}
                  aria-label={`Solo layer ${n}`}
                  title="Solo (S)"
                  onClick={(event) => {
                    event.stopPropagation();
                    props.onSolo(i);
                  }}
                >
                  S
                </button>
                <button
                  type="button"
                  className="tog"
                  aria-label={`Remove layer ${n}`}
                  title="Remove"
                  disabled={stack.layers.length <= 1}
                  onClick={(event) => {
                    event.stopPropagation();
                    props.onRemove(i);
                  }}
                >
                  ×
                </button>
              </div>
            </li>
          );
        })}
      </ol>
      <label htmlFor="addpart">Part to add</label>
      <select
        id="addpart"
        value={addPart}
        onChange={(event) => setAddPart(event.target.value as PartId)}
      >
        <PartOptions />
      </select>
      <div className="btns">
        <button
          type="button"
          disabled={busy || stack.layers.length >= maxLayers}
          onClick={() => props.onAdd(addPart)}
        >
          + Add part
        </button>
        <button
          type="button"
          disabled={busy || stack.layers.length === 0}
          onClick={props.onNewProgression}
        >
          New progression
        </button>
      </div>
    </div>
  );
}
