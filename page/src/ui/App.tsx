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
import {
  auditionStack,
  loadedStack,
  type LibraryMusic,
} from "../library/libraryMusic";
import { History } from "../music/history";
import type { Note } from "../music/notes";
import type { PartId } from "../music/parts";
import type { Random } from "../music/random";
import { mulberry32, newSeed } from "../music/seed";
import { readShape, type ShapeControl } from "../music/shape";
import {
  defaultSettings,
  parseUiState,
  type PreviewSettings,
  type Settings,
  type UiDocument,
} from "../state/document";
import {
  addLayer,
  emptyStack,
  isSounding,
  removeLayer,
  replaceLayer,
  replaceSelected,
  selectLayer,
  selectedPattern,
  setChannel,
  soundingIndices,
  swingStack,
  toggleMute,
  toggleSolo,
  type StackRecord,
} from "../state/stack";
import { copyText } from "./clipboard";
import { ButtonBar } from "./controls/ButtonBar";
import { DragArea } from "./controls/DragArea";
import { EngineCard, offeredEngine } from "./controls/EngineCard";
import { ExportToggle } from "./controls/ExportToggle";
import { LiveCard } from "./controls/LiveCard";
import { MetaRow } from "./controls/MetaRow";
import { PatternCard, type SetSetting } from "./controls/PatternCard";
import { ShapeRow } from "./controls/ShapeRow";
import { StackCard } from "./controls/StackCard";
import { LibraryDrawer } from "./library/LibraryDrawer";
import { useLibraryDrawer } from "./library/useLibraryDrawer";
import type { KnobMotion } from "./preview/knobMath";
import { PreviewPlayer } from "./preview/PreviewPlayer";
import { SoundBar } from "./preview/SoundBar";
import type { RollLayer } from "./roll/draw";
import { liveIndicatorText } from "./liveInput";
import { layerColors, layerCss, zoomBy } from "./roll/layout";
import { PianoRoll } from "./roll/PianoRoll";
import { RollTools } from "./roll/RollTools";
import { selectionAnnouncement } from "./roll/announceSelection";
import { VelocityLane } from "./roll/VelocityLane";
import { useRollEditing } from "./roll/useRollEditing";
import {
  addedStatus,
  addPartPlan,
  aiTargetGoneStatus,
  appliedStack,
  appliedStatus,
  fellowLayers,
  keyDiffers,
  newProgressionStatusFor,
  planInStack,
  previewLayers,
  progressionAfter,
  redrawnStack,
  stackExport,
  stackKey,
  stackKeyAction,
  stackParts,
  underLayers,
} from "./stackWorkflow";
import {
  reshapeSeed,
  reshapeStep,
  reshapedStatus,
  type ShapeGesture,
} from "./shapeWorkflow";
import { useHostInfo } from "./useHostInfo";
import { useLiveState } from "./useLiveState";
import { useMainPaintedMark } from "./useMainPaintedMark";
import { useUiDocument } from "./useUiDocument";
import {
  builtinPattern,
  effectiveBpm,
  finishPattern,
  firstStatus,
  historyLimit,
  hostBpm,
  hostLine,
  pitchRange,
  planGeneration,
  readyStatus,
  redoneStatus,
  rollKey,
  rollModeKey,
  seedFromField,
  undoKeyAction,
  undoneStatus,
  variationSeed,
  type GenerationPlan,
  type MadePattern,
} from "./workflow";

/** What the screen needs of the preview player; the real one is a `PreviewPlayer`. */
export type PreviewControls = Pick<
  PreviewPlayer,
  "play" | "stop" | "position" | "restartPosition" | "setKnobs" | "playing"
>;

/** The screen's collaborators; each defaults to the real one and tests pass stand-ins. */
export interface AppProps {
  /** The native functions (with their browser fallbacks). */
  bridge?: Api;
  /** Whether the page runs inside the plug-in: the host switches and live input exist only there. */
  native?: boolean;
  /** The preview synthesizer, kept for the page's lifetime. */
  player?: PreviewControls;
  /** The source of new seeds, drawn when the Seed field is empty. */
  random?: Random;
  /**
   * The stored document's text, read before the first render: the screen then starts
   * from it and does not ask for it again. Without it the screen asks once it is shown.
   */
  stored?: string;
}

const noNotes: readonly Note[] = [];
const noLayers: readonly RollLayer[] = [];

/** How long the Swing control must rest before a running preview takes its value over. */
export const swingSettleMs = 150;

/** The one screen of the page: controls, workflow, roll, preview, history and the saved document. */
export function App({
  bridge = api,
  native = nativeAvailable,
  player: givenPlayer,
  random = Math.random,
  stored,
}: AppProps) {
  const [first] = useState(() =>
    stored === undefined ? null : parseUiState(stored),
  );
  const [settings, setSettings] = useState<Settings>(
    first?.settings ?? defaultSettings,
  );
  const [stack, setStack] = useState<StackRecord>(first?.stack ?? emptyStack);
  const pattern = selectedPattern(stack);
  const [midiOut, setMidiOut] = useState(first?.midiOut ?? true);
  const [previewing, setPreviewing] = useState(false);
  // Screen state of the AI engine: busy while its request runs (Generate and Variation
  // wait), and the API key field's draft. The built-in engine sets neither.
  const [busy, setBusy] = useState(false);
  const [keyDraft, setKeyDraft] = useState("");
  // The Seed field's text: screen state only, like a draft; empty asks for a new seed.
  const [seedText, setSeedText] = useState("");
  // The edited roll's horizontal zoom (1: the whole pattern fits) and scroll position.
  const [zoom, setZoom] = useState(1);
  const [scrollLeft, setScrollLeft] = useState(0);
  const [laneShown, setLaneShown] = useState(true);
  const zoomRoll = (factor: number | null) =>
    setZoom((current) => (factor === null ? 1 : zoomBy(current, factor)));
  const ai = { busy, setBusy, keyDraft, setKeyDraft };
  const [status, setStatusState] = useState({
    text: firstStatus,
    error: false,
  });
  const [history] = useState(() => new History<StackRecord>(historyLimit));
  const [player] = useState<PreviewControls>(
    () => givenPlayer ?? new PreviewPlayer(),
  );
  // The history is not screen state itself, so each change to it asks for a redraw.
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  const onLoad = useCallback(
    (document: UiDocument) => {
      setSettings(document.settings);
      setStack(document.stack);
      setMidiOut(document.midiOut);
      // The stored document may be newer than anything in the history (the host restored
      // it while the editor was closed): undoing into an older stack would save that stack
      // over it.
      history.clear();
      redraw();
    },
    [history],
  );
  const loaded = useUiDocument(
    { settings, pattern, midiOut, stack },
    onLoad,
    bridge,
    stored !== undefined,
  );
  useMainPaintedMark(loaded);
  const hostInfo = useHostInfo(bridge);
  const liveState = useLiveState(bridge, native);
  const liveText = liveState === null ? null : liveIndicatorText(liveState);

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
  // What is heard, shown and exported: the stack swung. The stack itself stays straight.
  const heard = useMemo(
    () => swingStack(stack, settings.swing),
    [stack, settings.swing],
  );
  const editMode = settings.rollMode === "edit" && pattern !== null;
  const { root, scale, bars } = settings;
  const key = useMemo(
    () => rollKey(pattern, { root, scale, bars }),
    [pattern, root, scale, bars],
  );
  // A drum pattern's roll shows lanes, not pitches; an edited one reaches past its notes.
  const rollOptions = useMemo(
    () => ({
      ...key,
      ...(pattern?.part === "drums" ? { drums: true } : {}),
      ...(editMode ? { edit: true } : {}),
    }),
    [pattern, key, editMode],
  );
  const midiFile = useMemo(
    () => stackExport(heard, settings.exportScope, bpm),
    [heard, settings.exportScope, bpm],
  );
  const canPreview = soundingIndices(stack).some(
    (i) => stack.layers[i].pattern.notes.length > 0,
  );
  const selectedBars = pattern?.bars ?? 0;
  const under = useMemo(
    () => (heard.layers.length < 2 ? noLayers : underLayers(heard)),
    [heard],
  );

  // Handlers that outlive a render (the AI's answer, the window's key handler) read
  // the stack shown now, not the one of the render that created them.
  const stackRef = useRef(stack);
  stackRef.current = stack;

  const commit = (next: StackRecord) => {
    if (next === stackRef.current) return;
    history.push(stackRef.current);
    stackRef.current = next;
    setStack(next);
    redraw();
  };

  // The menus show the selected layer's part and length and the stack's key, and the
  // Shape row its pattern's shape, so they act on it. A drum layer has no key: the
  // melodic layers' stays, or the menus' own.
  const showLayer = (next: StackRecord) => {
    const shown = selectedPattern(next);
    if (shown === null) return;
    setSettings((current) => ({
      ...current,
      part: shown.part,
      ...stackKey(next, current),
      shape: readShape(shown.shape),
    }));
  };

  /**
   * The seed a drawing action uses: the Seed field's, or a new one when it is empty.
   * A bad entry is shown as an error and gives null, and the action makes nothing.
   */
  const fieldSeed = (): number | null => {
    const chosen = seedFromField(seedText, random);
    if (chosen.ok) return chosen.seed;
    setStatus(chosen.error, true);
    return null;
  };

  /**
   * Makes a pattern with the engine in force, for layer `target` or, when null, as a new
   * layer, fitting the layers it will play with, then hands the stack it makes to `done`.
   * The built-in engine draws everything, a lone part's chords included, from one
   * stream seeded by `seed`; the AI takes no seed.
   */
  const make = (
    plan: GenerationPlan,
    target: number | null,
    seed: number,
    done: (next: StackRecord) => void,
  ) => {
    const current = stackRef.current;
    const fellows = fellowLayers(current, target);
    const stream = mulberry32(seed);
    const inStack = planInStack(
      plan,
      current,
      fellows.length,
      engine === "builtin",
      stream,
    );
    // The pattern being replaced is found again by identity when an AI answer comes: the
    // user may have selected, added, removed, muted or rerouted layers meanwhile, and
    // those edits keep a layer's pattern object.
    const targetPattern =
      target === null ? null : current.layers[target].pattern;
    const apply = (made: MadePattern) => {
      const finished = finishPattern(inStack, made);
      const now = stackRef.current;
      const found =
        targetPattern === null
          ? -1
          : now.layers.findIndex((layer) => layer.pattern === targetPattern);
      if (targetPattern !== null && found < 0) {
        setStatus(aiTargetGoneStatus, true);
        return;
      }
      const placed =
        targetPattern === null
          ? addLayer(now, finished)
          : { ...replaceLayer(now, found, finished), selected: now.selected };
      done({
        ...placed,
        progression: progressionAfter(now, inStack, finished),
      });
    };
    if (engine === "key") {
      // Provider, model and request are taken now; the answer is applied when it comes.
      void runAiGeneration({
        provider: settings.provider,
        account,
        model: settings.model,
        request: inStack.request,
        previous: inStack.variation ? pattern?.notes : null,
        others: stackParts(fellows),
        setStatus,
        setBusy: ai.setBusy,
        client: bridge,
      }).then((made) => {
        if (made !== null) apply({ ...made, ai: true });
      });
      return;
    }
    apply(builtinPattern(inStack, pattern, seed, stream));
  };

  const generate = (variation: boolean) => {
    const plan = planGeneration(settings, pattern, variation, bpm);
    if (!plan.ok) {
      setStatus(plan.error, true);
      return;
    }
    // A variation's seed follows from its source's; the AI ignores the field.
    let seed: number | null = newSeed(random);
    if (engine === "builtin")
      seed =
        variation && pattern !== null
          ? variationSeed(pattern, seed)
          : fieldSeed();
    if (seed === null) return;
    const target = stack.layers.length === 0 ? null : stack.selected;
    make(plan, target, seed, (next) => {
      commit(next);
      showLayer(next);
      setStatus(readyStatus(engine, plan));
    });
  };

  const addPart = (part: PartId) => {
    const seed = engine === "builtin" ? fieldSeed() : newSeed(random);
    if (seed === null) return;
    const plan = addPartPlan(settings, stack, part, bpm);
    make(plan, null, seed, (next) => {
      commit(next);
      showLayer(next);
      setStatus(addedStatus);
    });
  };

  // The Shape knobs' gesture under way, and the last stack a knob made: a running preview
  // takes such a stack over once the knob rests, not at every step.
  const shapeGesture = useRef<ShapeGesture | null>(null);
  const reshaped = useRef<StackRecord | null>(null);

  /**
   * A turned Shape knob: the next pattern's shape, and the selected pattern made again
   * from its seed with it, so the same idea is heard reshaped. A gesture's first change
   * is one undo step; its later ones replace what the gesture made.
   */
  const reshape = (
    control: ShapeControl,
    value: number,
    motion: KnobMotion,
  ) => {
    if (settings.shape[control] === value) return;
    const shape = { ...settings.shape, [control]: value };
    setSetting("shape", shape);
    const current = stackRef.current;
    const target = selectedPattern(current);
    const seed = reshapeSeed(target, seedText);
    if (seed.kind === "error") {
      setStatus(seed.error, true);
      return;
    }
    // An AI answer on its way replaces the layer it was asked for; reshaping that layer
    // meanwhile would only lose the answer.
    if (seed.kind === "keep" || target === null || ai.busy) {
      if (seed.kind === "keep" && seed.status !== null) setStatus(seed.status);
      return;
    }
    const turn = { control, motion, at: Date.now() };
    const last = shapeGesture.current;
    const step = reshapeStep(
      last,
      turn,
      current,
      settings,
      shape,
      seed.seed,
      bpm,
    );
    if (step.continues) {
      stackRef.current = step.stack;
      setStack(step.stack);
    } else commit(step.stack);
    shapeGesture.current = step.gesture;
    reshaped.current = step.stack;
    setStatus(reshapedStatus);
  };

  const releaseShape = (control: ShapeControl) => {
    const gesture = shapeGesture.current;
    if (gesture?.control === control)
      shapeGesture.current = { ...gesture, released: true };
  };

  const redrawProgression = () => {
    const seed = fieldSeed();
    if (seed === null) return;
    const key = stackKey(stack, settings);
    const options = { snap: settings.snap, drumKick: settings.drumKick, bpm };
    commit(redrawnStack(stack, key, options, seed));
    setStatus(newProgressionStatusFor(stack));
  };

  const applyToAll = () => {
    const seed = fieldSeed();
    if (seed === null) return;
    const { root, scale, bars } = settings;
    const options = { snap: settings.snap, drumKick: settings.drumKick, bpm };
    commit(appliedStack(stack, { root, scale, bars }, options, seed));
    setStatus(appliedStatus);
  };

  const select = (index: number) => {
    const next = selectLayer(stackRef.current, index);
    if (next === stackRef.current) return;
    // Choosing which layer to edit is not an edit: it stays out of the history.
    stackRef.current = next;
    setStack(next);
    showLayer(next);
  };

  const undo = () => {
    const previous = history.undo(stackRef.current);
    if (previous === undefined) return;
    stackRef.current = previous;
    setStack(previous);
    showLayer(previous);
    redraw();
    setStatus(undoneStatus);
  };

  const redo = () => {
    const next = history.redo(stackRef.current);
    if (next === undefined) return;
    stackRef.current = next;
    setStack(next);
    showLayer(next);
    redraw();
    setStatus(redoneStatus);
  };

  const copySeed = (seed: number) => {
    void copyText(String(seed)).then((copied) =>
      copied
        ? setStatus(`Seed ${seed} copied.`)
        : setStatus(`Could not copy the seed ${seed}.`, true),
    );
  };

  const muteSelected = () =>
    commit(toggleMute(stackRef.current, stackRef.current.selected));
  const soloSelected = () =>
    commit(toggleSolo(stackRef.current, stackRef.current.selected));

  // One window handler for the screen's lifetime that always reaches the current actions.
  const toggleRollMode = () =>
    setSettings((current) => ({
      ...current,
      rollMode: current.rollMode === "edit" ? "drag" : "edit",
    }));
  const current = {
    undo,
    redo,
    select,
    muteSelected,
    soloSelected,
    toggleRollMode,
  };
  const actions = useRef(current);
  actions.current = current;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = undoKeyAction(event);
      if (action !== null) {
        event.preventDefault();
        actions.current[action]();
        return;
      }
      if (rollModeKey(event)) {
        event.preventDefault();
        actions.current.toggleRollMode();
        return;
      }
      const stackAction = stackKeyAction(event);
      if (stackAction === null) return;
      event.preventDefault();
      if (stackAction === "mute") actions.current.muteSelected();
      else if (stackAction === "solo") actions.current.soloSelected();
      else actions.current.select(stackAction.select);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  /** Plays `source` (the page's stack unless a library item is auditioned) from `beat`. */
  const startPreview = (beat: number, source = stackRef.current) => {
    const current = swingStack(source, settings.swing);
    const shown = selectedPattern(current);
    if (shown === null) return;
    // The selected layer plays with the sound chosen in the sound bar, the others
    // with their parts' own; a muted selected layer plays no notes but keeps its length.
    player.play(
      isSounding(current, current.selected) ? shown.notes : noNotes,
      bpm,
      shown.bars,
      shown.part,
      settings.preview,
      beat,
      previewLayers(current),
    );
    setPreviewing(true);
  };

  const stopPreview = () => {
    player.stop();
    setPreviewing(false);
  };

  const library = useLibraryDrawer();
  const loadFromLibrary = (music: LibraryMusic) => {
    const next = loadedStack(stackRef.current, music);
    commit(next);
    showLayer(next);
  };
  const audition = (music: LibraryMusic) => {
    stopPreview();
    startPreview(0, auditionStack(music));
  };

  // A new pattern, sound, kick or swing takes over a running preview where it will sound
  // next in the loop. Tempo alone does not restart it; it applies from the next start.
  const { sound, kick, volume, filter, reso, reverb } = settings.preview;
  const { swing } = settings;
  const lastRestartInputs = useRef({ sound, kick, stack, swing });
  useEffect(() => {
    const last = lastRestartInputs.current;
    const swingOnly =
      last.sound === sound && last.kick === kick && last.stack === stack;
    if (swingOnly && last.swing === swing) return;
    lastRestartInputs.current = { sound, kick, stack, swing };
    if (!player.playing) return;
    if (!canPreview) {
      // Undo back to the empty screen or to a pattern without notes: nothing is
      // left to hear, and the kick looping on with Stop disabled would only confuse.
      stopPreview();
      return;
    }
    const restart = () => startPreview(player.restartPosition() ?? 0);
    if (!swingOnly && stack !== reshaped.current) {
      restart();
      return;
    }
    // The Swing and Shape knobs change many times a second while they are turned; the
    // loop takes the value over once they rest, not at every step.
    const timer = setTimeout(() => player.playing && restart(), swingSettleMs);
    return () => clearTimeout(timer);
    // Only these inputs restart the loop; tempo and knobs are read as they are now.
  }, [sound, kick, stack, swing]);

  useEffect(() => {
    player.setKnobs({ volume, filter, reso, reverb });
  }, [player, volume, filter, reso, reverb]);

  // A page kept loaded while its editor is closed must not go on sounding unseen.
  useEffect(
    () =>
      bridge.onEditorEvent("editorClosed", () => {
        player.stop();
        setPreviewing(false);
      }),
    [bridge, player],
  );

  // A screen that goes away, after a drawing failure say, takes its Stop button with
  // it; the loop must not play on without one.
  useEffect(
    () => () => {
      if (player.playing) player.stop();
    },
    [player],
  );

  const rollEditing = useRollEditing({
    pattern,
    grid: settings.grid,
    force: settings.snap,
    playhead: () => (previewing ? getPosition() : null),
    commit: (edited) => commit(replaceSelected(stackRef.current, edited)),
  });
  // Edit mode shows the notes as stored, unswung, so a press lands where the note is.
  const rollNotes = editMode
    ? (rollEditing.shown?.notes ?? noNotes)
    : (selectedPattern(heard)?.notes ?? noNotes);

  // The preview loops the longest layer; the roll shows the selected one's length.
  const rollBeats = selectedBars * 4;
  const getPosition = useCallback(() => {
    const position = player.position();
    return position === null || rollBeats <= 0
      ? position
      : position % rollBeats;
  }, [player, rollBeats]);

  return (
    <div className={library.open ? "plugin lib-shown" : "plugin"}>
      <header>
        <h1>
          LUMEN<b>O</b> · MIDI
        </h1>
        <span>{hostLine(hostInfo)}</span>
        {liveText !== null && (
          <span
            className="live"
            data-testid="live-indicator"
            aria-live="polite"
          >
            {liveText}
          </span>
        )}
        <button
          type="button"
          className="lib-open"
          aria-expanded={library.open}
          onClick={library.toggle}
        >
          Library
        </button>
      </header>
      <main>
        <section className="controls">
          <PatternCard
            settings={settings}
            setSetting={setSetting}
            lockedBpm={settings.followHost ? host : 0}
            native={native}
            seedText={seedText}
            onSeedText={setSeedText}
            applyOffer={keyDiffers(stack, settings)}
            onApplyAll={applyToAll}
            busy={ai.busy}
          >
            <ShapeRow
              shape={settings.shape}
              part={settings.part}
              onChange={reshape}
              onRelease={releaseShape}
            />
          </PatternCard>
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
          <StackCard
            stack={stack}
            busy={ai.busy}
            onSelect={select}
            onChannel={(index, channel) =>
              commit(setChannel(stack, index, channel))
            }
            onMute={(index) => commit(toggleMute(stack, index))}
            onSolo={(index) => commit(toggleSolo(stack, index))}
            onRemove={(index) => {
              const next = removeLayer(stack, index);
              commit(next);
              showLayer(next);
            }}
            onAdd={addPart}
            onNewProgression={redrawProgression}
          />
          {native && (
            <LiveCard
              live={settings.live}
              onChange={(live) => setSetting("live", live)}
            />
          )}
        </section>
        <section className="roll-col">
          <ButtonBar
            busy={ai.busy}
            previewing={previewing}
            canPreview={canPreview}
            canSave={midiFile !== null}
            canUndo={history.canUndo()}
            canRedo={history.canRedo()}
            onGenerate={() => generate(false)}
            onVariation={() => generate(true)}
            onPreview={() => (previewing ? stopPreview() : startPreview(0))}
            onSave={() => {
              if (midiFile !== null)
                void bridge.saveMidi(midiFile.bytes, midiFile.fileName);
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
          <RollTools
            mode={settings.rollMode}
            onMode={(mode) => setSetting("rollMode", mode)}
            grid={settings.grid}
            onGrid={(grid) => setSetting("grid", grid)}
            onZoom={zoomRoll}
            lane={laneShown}
            onLane={setLaneShown}
          />
          <DragArea
            ready={midiFile !== null}
            gripOnly={editMode}
            onDrag={() => {
              if (midiFile !== null)
                void bridge.startDrag(midiFile.bytes, midiFile.fileName);
            }}
          >
            <PianoRoll
              notes={rollNotes}
              options={rollOptions}
              getPosition={getPosition}
              playing={previewing}
              rgb={layerColors[stack.selected % layerColors.length]}
              under={under}
              edit={editMode ? rollEditing.editing : undefined}
              view={
                editMode
                  ? { zoom, onZoom: zoomRoll, onScroll: setScrollLeft }
                  : undefined
              }
            />
          </DragArea>
          {editMode && pattern !== null && (
            <div className="sr-only" aria-live="polite">
              {selectionAnnouncement(
                rollEditing.shown ?? pattern,
                rollEditing.editing?.selection ?? [],
              )}
            </div>
          )}
          {editMode &&
            laneShown &&
            rollEditing.lane !== undefined &&
            pattern !== null && (
              <VelocityLane
                notes={rollNotes}
                bars={pattern.bars}
                drums={pattern.part === "drums"}
                selection={rollEditing.editing?.selection ?? []}
                color={layerCss(stack.selected)}
                zoom={zoom}
                scrollLeft={scrollLeft}
                {...rollEditing.lane}
              />
            )}
          <MetaRow
            name={pattern?.name ?? null}
            noteCount={rollNotes.length}
            range={pitchRange(rollNotes)}
            seed={pattern?.seed}
            ai={pattern?.ai === true}
            edited={pattern?.edited === true}
            onCopySeed={copySeed}
            native={native}
            midiOut={midiOut}
            onMidiOut={setMidiOut}
          >
            {stack.layers.length > 1 && (
              <ExportToggle
                value={settings.exportScope}
                onChange={(scope) => setSetting("exportScope", scope)}
              />
            )}
          </MetaRow>
          <div className={status.error ? "status err" : "status"} role="status">
            {status.text}
          </div>
        </section>
      </main>
      <LibraryDrawer
        drawer={library}
        bridge={bridge}
        native={native}
        stack={stack}
        settings={settings}
        bpm={bpm}
        previewing={previewing}
        onStopPreview={stopPreview}
        setStatus={setStatus}
        onLoad={loadFromLibrary}
        onAudition={audition}
      />
    </div>
  );
}
