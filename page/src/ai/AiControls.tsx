import { useRef, type KeyboardEvent } from "react";
import { api, type Api } from "../bridge/api";
import {
  maxIdeaLength,
  type ProviderId,
  type Settings,
} from "../state/document";
import {
  effectiveModel,
  removeKey,
  saveKey,
  type AiAccount,
  type SetStatus,
} from "./account";
import { modelLabel } from "./models";
import { aiProvider, aiProviders } from "./providers";

/** What the main screen hands the AI controls. */
export interface AiControlsProps {
  settings: Settings;
  setSetting: <K extends keyof Settings>(key: K, value: Settings[K]) => void;
  account: AiAccount;
  /** The text typed into the key field; screen state only, never saved. */
  keyDraft: string;
  setKeyDraft: (text: string) => void;
  setStatus: SetStatus;
  client?: Pick<Api, "setApiKey" | "openUrl">;
}

/** The idea field's example text. */
export const ideaPlaceholder =
  "e.g. hypnotic acid lead, call and answer, big festival drop";

/**
 * The AI part of the engine card: provider menu, then the saved-key row with the model menu
 * or the key entry, then the idea. Shown by the main screen only while the engine is "key".
 */
export function AiControls(props: AiControlsProps) {
  const { settings, setSetting, account, keyDraft, setKeyDraft, setStatus } =
    props;
  const client = props.client ?? api;
  const provider = aiProvider(settings.provider);
  const keyContext = {
    provider: provider.id,
    setStatus,
    refresh: account.refresh,
    client,
  };
  // Enter pressed twice before the keychain answers would hand the key over twice;
  // one save at a time keeps it to a single hand-over.
  const saving = useRef(false);
  const save = () => {
    if (saving.current) return;
    saving.current = true;
    void saveKey({
      ...keyContext,
      draft: keyDraft,
      setDraft: setKeyDraft,
    }).finally(() => (saving.current = false));
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    save();
  };
  const { models } = account;

  return (
    <>
      <label htmlFor="provider">Provider</label>
      <select
        id="provider"
        value={provider.id}
        onChange={(e) => setSetting("provider", e.target.value as ProviderId)}
      >
        {aiProviders.map((p) => (
          <option key={p.id} value={p.id}>
            {p.label}
          </option>
        ))}
      </select>

      {account.hasKey === true ? (
        <>
          <div className="keyrow">
            <span>✓ Key saved in your keychain</span>
            <button
              type="button"
              className="link"
              onClick={() => void removeKey(keyContext)}
            >
              Remove
            </button>
          </div>
          <label htmlFor="model">Model</label>
          <select
            id="model"
            value={
              models.length > 0 ? effectiveModel(settings.model, account) : ""
            }
            disabled={models.length === 0}
            onChange={(e) => setSetting("model", e.target.value)}
          >
            {models.length === 0 ? (
              <option value="">
                {account.error !== ""
                  ? "Couldn't load models"
                  : "Loading models…"}
              </option>
            ) : (
              models.map((id) => (
                <option key={id} value={id} title={id}>
                  {modelLabel(id, models)}
                </option>
              ))
            )}
          </select>
          {account.error !== "" && (
            <small className="err">{account.error}</small>
          )}
        </>
      ) : (
        <>
          <label htmlFor="apikey">API key</label>
          <div className="row tight">
            {/* A password field without completion: the key is neither shown nor remembered by the web view. */}
            <input
              id="apikey"
              type="password"
              autoComplete="off"
              spellCheck={false}
              placeholder={`${provider.keyPrefix}…`}
              value={keyDraft}
              onChange={(e) => setKeyDraft(e.target.value)}
              onKeyDown={onKeyDown}
            />
            <button
              type="button"
              disabled={keyDraft.trim() === ""}
              onClick={save}
            >
              Save
            </button>
          </div>
          <small>
            Stored in your system keychain, used only by this plugin to call the
            provider.{" "}
            <button
              type="button"
              className="link"
              onClick={() => void client.openUrl(provider.keyUrl)}
            >
              Get a key
            </button>
          </small>
        </>
      )}

      <label htmlFor="idea">Describe the idea</label>
      <textarea
        id="idea"
        maxLength={maxIdeaLength}
        placeholder={ideaPlaceholder}
        value={settings.idea}
        onChange={(e) =>
          setSetting("idea", e.target.value.slice(0, maxIdeaLength))
        }
      />
    </>
  );
}
