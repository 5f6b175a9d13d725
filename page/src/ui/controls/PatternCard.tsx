import { useState, type ReactNode } from "react";
import { noteNames } from "../../music/notes";
import { barChoices, isDrumPart, type PartId } from "../../music/parts";
import { scaleIds, scaleLabels, type ScaleId } from "../../music/scales";
import {
  keepModeLabels,
  keepModes,
  type KeepMode,
} from "../../music/variation";
import type { Settings } from "../../state/document";
import { Knob } from "../preview/Knob";
import { bpmFromField, maxBpm, minBpm } from "../workflow";
import { PartOptions } from "./PartOptions";

/** Replaces one member of the settings record. */
export type SetSetting = <K extends keyof Settings>(
  key: K,
  value: Settings[K],
) => void;

/** Properties of the pattern card. */
export interface PatternCardProps {
  settings: Settings;
  setSetting: SetSetting;
  /** The host's tempo while it is followed and known, else 0: the BPM field then shows it and is locked. */
  lockedBpm: number;
  /** Whether the "DAW tempo" switch exists: only inside the plug-in. */
  native: boolean;
  /** The Seed field's text; empty asks for a new seed each time. */
  seedText: string;
  onSeedText: (text: string) => void;
  /** Whether other layers differ from the key, scale and length chosen, so "Apply to all layers" is offered. */
  applyOffer: boolean;
  /** Makes every layer anew in the chosen key, scale and length. */
  onApplyAll: () => void;
  /** An AI request runs: nothing may generate meanwhile. */
  busy: boolean;
  /** The Shape row, at the card's foot. */
  children?: ReactNode;
}

/**
 * The BPM field. Each edit is stored at once (clamped, empty or zero giving 142), but the text
 * being typed stays in the field until it loses focus: otherwise typing "120" would be clamped
 * to 60 at its first digit.
 */
function BpmField(props: {
  value: number;
  locked: number;
  onChange: (bpm: number) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const locked = props.locked !== 0;
  const shown = locked ? String(props.locked) : (draft ?? String(props.value));
  return (
    <input
      id="bpm"
      type="number"
      min={minBpm}
      max={maxBpm}
      disabled={locked}
      value={shown}
      onChange={(event) => {
        setDraft(event.target.value);
        props.onChange(bpmFromField(event.target.value));
      }}
      onBlur={() => setDraft(null)}
    />
  );
}

/**
 * The first card: part, length, key, scale, keep mode, tempo, seed, swing, key
 * forcing, for drums the kick lane, and the Shape row given as children. Menus whose
 * labels run long (part, scale, keep mode) take the card's whole width, so every label
 * fits at the default size and at the narrow layout.
 */
export function PatternCard({
  settings,
  setSetting,
  lockedBpm,
  native,
  seedText,
  onSeedText,
  applyOffer,
  onApplyAll,
  busy,
  children,
}: PatternCardProps) {
  // Drums play a drum map: key, scale and key forcing stay visible but do not apply,
  // and keep their values for the next melodic part.
  const drums = isDrumPart(settings.part);
  return (
    <div className="card">
      <label htmlFor="part">Part</label>
      <select
        id="part"
        value={settings.part}
        onChange={(event) => setSetting("part", event.target.value as PartId)}
      >
        <PartOptions />
      </select>
      <div className="row">
        <div>
          <label htmlFor="bars">Bars</label>
          <select
            id="bars"
            value={settings.bars}
            onChange={(event) => setSetting("bars", Number(event.target.value))}
          >
            {barChoices.map((bars) => (
              <option key={bars} value={bars}>
                {bars}
              </option>
            ))}
          </select>
        </div>
        <div>
          <label htmlFor="root">Key</label>
          <select
            id="root"
            disabled={drums}
            value={settings.root}
            onChange={(event) => setSetting("root", Number(event.target.value))}
          >
            {noteNames.map((name, root) => (
              <option key={name} value={root}>
                {name}
              </option>
            ))}
          </select>
        </div>
      </div>
      <label htmlFor="scale">Scale</label>
      <select
        id="scale"
        disabled={drums}
        value={settings.scale}
        onChange={(event) => setSetting("scale", event.target.value as ScaleId)}
      >
        {scaleIds.map((id) => (
          <option key={id} value={id}>
            {scaleLabels[id]}
          </option>
        ))}
      </select>
      {applyOffer && (
        <div className="offer">
          <small>Other layers are in another key, scale or length.</small>
          <button type="button" disabled={busy} onClick={onApplyAll}>
            Apply to all layers
          </button>
        </div>
      )}
      <label htmlFor="lock">When generating, keep</label>
      <select
        id="lock"
        value={settings.lock}
        onChange={(event) => setSetting("lock", event.target.value as KeepMode)}
      >
        {keepModes.map((mode) => (
          <option key={mode} value={mode}>
            {keepModeLabels[mode]}
          </option>
        ))}
      </select>
      <div className="row">
        <div>
          <label htmlFor="bpm">BPM</label>
          <BpmField
            value={settings.bpm}
            locked={lockedBpm}
            onChange={(bpm) => setSetting("bpm", bpm)}
          />
        </div>
        {native && (
          <div className="chk">
            <input
              id="follow"
              type="checkbox"
              checked={settings.followHost}
              onChange={(event) =>
                setSetting("followHost", event.target.checked)
              }
            />
            <label htmlFor="follow">DAW tempo</label>
          </div>
        )}
      </div>
      <div className="row">
        <div>
          <label htmlFor="seed">Seed</label>
          <input
            id="seed"
            type="text"
            inputMode="numeric"
            autoComplete="off"
            spellCheck={false}
            placeholder="random"
            title="Empty: a new random seed each time"
            value={seedText}
            onChange={(event) => onSeedText(event.target.value)}
          />
        </div>
        <Knob
          label="Swing"
          value={settings.swing}
          defaultValue={0}
          onChange={(swing) => setSetting("swing", swing)}
        />
      </div>
      <div className="chk">
        <input
          id="snap"
          type="checkbox"
          disabled={drums}
          checked={settings.snap}
          onChange={(event) => setSetting("snap", event.target.checked)}
        />
        <label htmlFor="snap">Force notes into the key</label>
      </div>
      {drums && (
        <div className="chk">
          <input
            id="drumkick"
            type="checkbox"
            checked={!settings.drumKick}
            onChange={(event) => setSetting("drumKick", !event.target.checked)}
          />
          <label htmlFor="drumkick" title="Leaves the kick lane out">
            Drums without kick
          </label>
        </div>
      )}
      {children}
    </div>
  );
}
