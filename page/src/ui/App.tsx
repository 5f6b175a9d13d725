import {
  useCallback,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
} from "react";
import { AiControls } from "../ai/AiControls";
import { runAiGeneration } from "../ai/aiGeneration";
import { useAiAccount } from "../ai/useAiAccount";
import { api, type Api } from "../bridge/api";
import { nativeAvailable } from "../bridge/native";
import { History } from "../music/history";
import type { Note } from "../music/notes";
import type { Random } from "../music/random";
import { writeMidiFile } from "../midi/writeMidiFile";
import {
  defaultSettings,
  type PatternRecord,
  type PreviewSettings,
  type Settings,
  type UiDocument,
} from "../state/document";
import { ButtonBar } from "./controls/ButtonBar";
import { DragArea } from "./controls/DragArea";
import { EngineCard, offeredEngine } from "./controls/EngineCard";
import { MetaRow } from "./controls/MetaRow";
import { PatternCard, type SetSetting } from "./controls/PatternCard";
import { PreviewPlayer } from "./preview/PreviewPlayer";
import { SoundBar } from "./preview/SoundBar";
import { PianoRoll } from "./roll/PianoRoll";
import { useHostInfo } from "./useHostInfo";
import { useUiDocument } from "./useUiDocument";
import {
  builtinPattern,
  effectiveBpm,
  finishPattern,
  firstStatus,
  historyLimit,
  hostBpm,
  hostLine,
  midiFileName,
  pitchRange,
  planGeneration,
  readyStatus,
  redoneStatus,
  rollKey,
  undoKeyAction,
  undoneStatus,
  type GenerationPlan,
  type MadePattern,
} from "./workflow";

/** What the screen needs of the preview player; the real one is a `PreviewPlayer`. */
export type PreviewControls = Pick<
  PreviewPlayer,
  "play" | "stop" | "position" | "setKnobs" | "playing"
>;

/** The screen's collaborators; each defaults to the real one and tests pass stand-ins. */
export interface AppProps {
  /** The native functions (with their browser fallbacks). */
  bridge?: Api;
  /** Whether the page runs inside the plug-in: the host switches exist only there. */
  native?: boolean;
  /** The preview synthesizer, kept for the page's lifetime. */
  player?: PreviewControls;
  /** The random source of the built-in generators and names. */
  random?: Random;
}

const noNotes: readonly Note[] = [];

/** The one screen of the page: controls, workflow, roll, preview, history and the saved document. */
export function App({
  bridge = api,
  native = nativeAvailable,
  player: givenPlayer,
  random = Math.random,
}: AppProps) {
  const [settings, setSettings] = useState<Settings>(defaultSettings);
  const [pattern, setPattern] = useState<PatternRecord | null>(null);
  const [midiOut, setMidiOut] = useState(true);
  const [previewing, setPreviewing] = useState(false);
  // Screen state of the AI engine: busy while its request runs (Generate and Variation
  // wait), and the API key field's draft. The built-in engine sets neither.
  const [busy, setBusy] = useState(false);
  const [keyDraft, setKeyDraft] = useState("");
  const ai = { busy, setBusy, keyDraft, setKeyDraft };
  const [status, setStatusState] = useState({
    text: firstStatus,
    error: false,
  });
  const [history] = useState(
    () => new History<PatternRecord | null>(historyLimit),
  );
  const [player] = useState<PreviewControls>(
    () => givenPlayer ?? new PreviewPlayer(),
  );
  // The history is not screen state itself, so each change to it asks for a redraw.
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  const onLoad = useCallback((document: UiDocument) => {
    setSettings(document.settings);
    setPattern(document.pattern);
    setMidiOut(document.midiOut);
  }, []);
  const loaded = useUiDocument({ settings, pattern, midiOut }, onLoad, bridge);
  const hostInfo = useHostInfo(bridge);

  const setStatus = useCallback(
    (text: string, error = false) => setStatusState({ text, error }),
    [],
  );
  const setSetting: SetSetting = useCallback((key, value) => {
    // Spreading keeps the members in their order, unknown stored ones included.
    setSettings((current) => ({ ...current, [key]: value }));
  }, []);

  const host = hostBpm(hostInfo);
  const bpm = effectiveBpm(settings, host);
  const engine = offeredEngine(settings.engine);
  // Keys and models are asked for only once the stored document has said which
  // engine and provider the user chose.
  const account = useAiAccount(
    settings.provider,
    loaded && engine === "key",
    bridge,
  );
  const rollNotes = pattern?.notes ?? noNotes;
  const { root, scale, bars } = settings;
  const key = useMemo(
    () => rollKey(pattern, { root, scale, bars }),
    [pattern, root, scale, bars],
  );
  const midiBytes = useMemo(
    () =>
      pattern === null
        ? null
        : writeMidiFile(pattern.notes, {
            bpm,
            bars: pattern.bars,
            name: pattern.name,
          }),
    [pattern, bpm],
  );
  const fileName = midiFileName(pattern, bpm);

  // Handlers that outlive a render (the AI's answer, the window's key handler) read
  // the pattern shown now, not the one of the render that created them.
  const patternRef = useRef(pattern);
  patternRef.current = pattern;

  const commit = (next: PatternRecord) => {
    history.push(patternRef.current);
    setPattern(next);
    redraw();
  };

  const finish = (plan: GenerationPlan, made: MadePattern) => {
    commit(finishPattern(plan, made));
    setStatus(readyStatus(engine, plan));
  };

  const generate = (variation: boolean) => {
    const plan = planGeneration(settings, pattern, variation, bpm);
    if (!plan.ok) {
      setStatus(plan.error, true);
      return;
    }
    if (engine === "key") {
      // Provider, model and request are taken now; the answer is applied when it comes.
      void runAiGeneration({
        provider: settings.provider,
        account,
        model: settings.model,
        request: plan.request,
        previous: plan.variation ? pattern?.notes : null,
        setStatus,
        setBusy: ai.setBusy,
        client: bridge,
      }).then((made) => {
        if (made !== null) finish(plan, made);
      });
      return;
    }
    finish(plan, builtinPattern(plan, pattern, random));
  };

  const undo = () => {
    const previous = history.undo(patternRef.current);
    if (previous === undefined) return;
    setPattern(previous);
    redraw();
    setStatus(undoneStatus);
  };

  const redo = () => {
    const next = history.redo(patternRef.current);
    if (next === undefined) return;
    setPattern(next);
    redraw();
    setStatus(redoneStatus);
  };

  // One window handler for the screen's lifetime that always reaches the current actions.
  const actions = useRef({ undo, redo });
  actions.current = { undo, redo };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = undoKeyAction(event);
      if (action === null) return;
      event.preventDefault();
      actions.current[action]();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const startPreview = (beat: number) => {
    if (pattern === null) return;
    player.play(
      pattern.notes,
      bpm,
      pattern.bars,
      pattern.part,
      settings.preview,
      beat,
    );
    setPreviewing(true);
  };

  const stopPreview = () => {
    player.stop();
    setPreviewing(false);
  };

  // A new pattern, sound or kick takes over a running preview at the same place in
  // the loop. Tempo alone does not restart it; it applies from the next start.
  const { sound, kick, volume, filter, reso, reverb } = settings.preview;
  const lastRestartInputs = useRef({ sound, kick, pattern });
  useEffect(() => {
    const last = lastRestartInputs.current;
    if (last.sound === sound && last.kick === kick && last.pattern === pattern)
      return;
    lastRestartInputs.current = { sound, kick, pattern };
    if (!player.playing) return;
    if (pattern === null || pattern.notes.length === 0) {
      // Undo back to the empty screen or to a pattern without notes: nothing is
      // left to hear, and the kick looping on with Stop disabled would only confuse.
      stopPreview();
      return;
    }
    startPreview(player.position() ?? 0);
    // Only these inputs restart the loop; tempo and knobs are read as they are now.
  }, [sound, kick, pattern]);

  useEffect(() => {
    player.setKnobs({ volume, filter, reso, reverb });
  }, [player, volume, filter, reso, reverb]);

  // A screen that goes away, after a drawing failure say, takes its Stop button with
  // it; the loop must not play on without one.
  useEffect(
    () => () => {
      if (player.playing) player.stop();
    },
    [player],
  );

  const getPosition = useCallback(() => player.position(), [player]);

  return (
    <div className="plugin">
      <header>
        <h1>
          LUMEN<b>O</b> · MIDI
        </h1>
        <span>{hostLine(hostInfo)}</span>
      </header>
      <main>
        <section className="controls">
          <PatternCard
            settings={settings}
            setSetting={setSetting}
            lockedBpm={settings.followHost ? host : 0}
            native={native}
          />
          <EngineCard
            engine={engine}
            onEngine={(value) => setSetting("engine", value)}
          >
            {engine === "key" && (
              <AiControls
                settings={settings}
                setSetting={setSetting}
                account={account}
                keyDraft={ai.keyDraft}
                setKeyDraft={ai.setKeyDraft}
                setStatus={setStatus}
                client={bridge}
              />
            )}
          </EngineCard>
        </section>
        <section className="roll-col">
          <ButtonBar
            busy={ai.busy}
            previewing={previewing}
            canPreview={rollNotes.length > 0}
            canSave={midiBytes !== null}
            canUndo={history.canUndo()}
            canRedo={history.canRedo()}
            onGenerate={() => generate(false)}
            onVariation={() => generate(true)}
            onPreview={() => (previewing ? stopPreview() : startPreview(0))}
            onSave={() => {
              if (midiBytes !== null) void bridge.saveMidi(midiBytes, fileName);
            }}
            onUndo={undo}
            onRedo={redo}
          />
          <SoundBar
            value={settings.preview}
            part={pattern?.part ?? settings.part}
            onChange={(change: Partial<PreviewSettings>) =>
              setSettings((current) => ({
                ...current,
                preview: { ...current.preview, ...change },
              }))
            }
          />
          <DragArea
            ready={midiBytes !== null}
            onDrag={() => {
              if (midiBytes !== null)
                void bridge.startDrag(midiBytes, fileName);
            }}
          >
            <PianoRoll
              notes={rollNotes}
              options={key}
              getPosition={getPosition}
              playing={previewing}
            />
          </DragArea>
          <MetaRow
            name={pattern?.name ?? null}
            noteCount={rollNotes.length}
            range={pitchRange(rollNotes)}
            native={native}
            midiOut={midiOut}
            onMidiOut={setMidiOut}
          />
          <div className={status.error ? "status err" : "status"} role="status">
            {status.text}
          </div>
        </section>
      </main>
    </div>
  );
}
