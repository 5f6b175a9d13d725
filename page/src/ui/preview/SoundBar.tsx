import type { PartId } from "../../music/parts";
import { soundIds, soundLabels, type SoundId } from "../../music/sounds";
import { defaultPreview, type PreviewSettings } from "../../state/document";
import { Knob } from "./Knob";
import { formatCutoff } from "./knobMath";
import { patchFor } from "./loopPlan";

/** Properties of the sound bar. */
export interface SoundBarProps {
  value: PreviewSettings;
  /** Receives only the member that changed, e.g. { kick: false }. */
  onChange: (change: Partial<PreviewSettings>) => void;
  /** The part for which "auto" is named. */
  part: PartId;
}

/** The preview's sound menu, kick switch and Filter, Reso, Reverb and Volume knobs. */
export function SoundBar({ value, onChange, part }: SoundBarProps) {
  return (
    <div className="soundbar">
      <div className="sound-pick">
        <select
          aria-label="Preview sound"
          value={value.sound}
          onChange={(event) =>
            onChange({ sound: event.target.value as SoundId })
          }
        >
          {soundIds.map((id) => (
            <option key={id} value={id}>
              {id === "auto"
                ? `Auto: ${soundLabels[patchFor("auto", part)]}`
                : soundLabels[id]}
            </option>
          ))}
        </select>
        <label className="kick">
          <input
            type="checkbox"
            checked={value.kick}
            onChange={(event) => onChange({ kick: event.target.checked })}
          />{" "}
          Kick<small>preview only</small>
        </label>
      </div>
      <div className="knobs">
        <Knob
          label="Filter"
          value={value.filter}
          defaultValue={defaultPreview.filter}
          format={formatCutoff}
          onChange={(filter) => onChange({ filter })}
        />
        <Knob
          label="Reso"
          value={value.reso}
          defaultValue={defaultPreview.reso}
          onChange={(reso) => onChange({ reso })}
        />
        <Knob
          label="Reverb"
          value={value.reverb}
          defaultValue={defaultPreview.reverb}
          onChange={(reverb) => onChange({ reverb })}
        />
        <Knob
          label="Volume"
          value={value.volume}
          defaultValue={defaultPreview.volume}
          onChange={(volume) => onChange({ volume })}
        />
      </div>
    </div>
  );
}
