import type { LiveSettings } from "../../state/live";
import {
  channelTip,
  latchTip,
  liveChannelChoices,
  liveModeChoices,
  liveModeTips,
  liveQuantiseChoices,
  quantiseApplies,
  quantiseTip,
  throughTip,
  type LiveChoice,
} from "../liveInput";

/** Properties of the live-input card. */
export interface LiveCardProps {
  live: LiveSettings;
  onChange: (live: LiveSettings) => void;
}

/** A labelled menu of choices; `onChange` gets the chosen one's value. */
function Menu<T extends string | number>(props: {
  id: string;
  label: string;
  title: string;
  value: T;
  choices: readonly LiveChoice<T>[];
  disabled?: boolean;
  onChange: (value: T) => void;
}) {
  const { choices } = props;
  return (
    <div>
      <label htmlFor={props.id}>{props.label}</label>
      <select
        id={props.id}
        title={props.title}
        disabled={props.disabled}
        value={props.value}
        onChange={(event) =>
          props.onChange(choices[event.target.selectedIndex].value)
        }
      >
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value} title={choice.title}>
            {choice.label}
          </option>
        ))}
      </select>
    </div>
  );
}

/** A labelled checkbox. */
function Switch(props: {
  id: string;
  label: string;
  title: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <div className="chk">
      <input
        id={props.id}
        type="checkbox"
        checked={props.checked}
        onChange={(event) => props.onChange(event.target.checked)}
      />
      <label htmlFor={props.id} title={props.title}>
        {props.label}
      </label>
    </div>
  );
}

/** How MIDI played into the plug-in steers its playback: mode, channel, quantise, Through and Latch. */
export function LiveCard({ live, onChange }: LiveCardProps) {
  const change = (member: Partial<LiveSettings>) =>
    onChange({ ...live, ...member });
  return (
    <div className="card" role="group" aria-labelledby="live-title">
      <b id="live-title">Live input</b>
      <Menu
        id="livemode"
        label="Mode"
        title={liveModeTips[live.mode]}
        value={live.mode}
        choices={liveModeChoices}
        onChange={(mode) => change({ mode })}
      />
      <div className="row">
        <Menu
          id="livechannel"
          label="Input channel"
          title={channelTip}
          value={live.channel}
          choices={liveChannelChoices}
          onChange={(channel) => change({ channel })}
        />
        <Menu
          id="livequantise"
          label="Trigger quantise"
          title={quantiseTip}
          disabled={!quantiseApplies(live.mode)}
          value={live.quantise}
          choices={liveQuantiseChoices}
          onChange={(quantise) => change({ quantise })}
        />
      </div>
      <div className="row">
        <Switch
          id="livethrough"
          label="Through"
          title={throughTip}
          checked={live.through}
          onChange={(through) => change({ through })}
        />
        <Switch
          id="livelatch"
          label="Latch"
          title={latchTip}
          checked={live.latch}
          onChange={(latch) => change({ latch })}
        />
      </div>
    </div>
  );
}
