import type { Page } from "playwright-core";
import type { PartId } from "../src/music/parts";
import { autoSounds, type ConcreteSoundId } from "../src/music/sounds";
import type { UiDocument } from "../src/state/document";
import { isSounding, selectedPattern, swingStack } from "../src/state/stack";
import { previewLayers } from "../src/ui/stackWorkflow";
import type {
  AnalysedResult,
  PreviewRequest,
  RenderRequest,
  RenderResult,
} from "./offlineRenderer";

/** The part whose pattern best suits each sound: the part that picks it for "auto", or a close one. */
export const partForSound: Readonly<Record<ConcreteSoundId, PartId>> = {
  ...(Object.fromEntries(
    Object.entries(autoSounds).map(([part, sound]) => [sound, part]),
  ) as Record<ConcreteSoundId, PartId>),
  hoover: "lead",
  pad: "chords",
};

/** The four-layer stack the benchmark and the reference renders play: an arp first, with the kick. */
export const stackOfFour = {
  sound: "pluck",
  part: "arp",
  others: ["bass", "chords", "lead"],
} as const satisfies Pick<RenderRequest, "sound" | "part" | "others">;

/** The bundled renderer's functions that render a pass, as the page holds them. */
interface PassRenderer {
  renderPass(r: RenderRequest): Promise<RenderResult>;
  analysePass(r: RenderRequest): Promise<AnalysedResult>;
  renderPreview(r: PreviewRequest): Promise<RenderResult>;
}

// Calls one of them in the page.
function renderWith<K extends keyof PassRenderer>(
  on: Page,
  name: K,
  request: Parameters<PassRenderer[K]>[0],
): ReturnType<PassRenderer[K]> {
  return on.evaluate(
    ({ name, request }) =>
      (
        window as unknown as {
          lumenoOffline: Record<string, (r: unknown) => unknown>;
        }
      ).lumenoOffline[name](request),
    { name, request },
  ) as ReturnType<PassRenderer[K]>;
}

/** Renders one request with the bundled renderer and measures its levels. */
export function render(
  on: Page,
  request: RenderRequest,
): Promise<RenderResult> {
  return renderWith(on, "renderPass", request);
}

/** Renders one request with the bundled renderer and measures its levels, bands and onsets. */
export function analyse(
  on: Page,
  request: RenderRequest,
): Promise<AnalysedResult> {
  return renderWith(on, "analysePass", request);
}

/**
 * What ▶ Preview plays for a stored document in a browser (tempo from its settings): the
 * swung stack's selected layer with the sound bar's sound (no notes when it is muted),
 * every other sounding layer with its part's sound, and the kick when it is on.
 */
export function previewOf(document: UiDocument): PreviewRequest {
  const { settings } = document;
  const stack = swingStack(document.stack, settings.swing);
  const shown = selectedPattern(stack);
  if (shown === null) throw new Error("the stored stack has no layer");
  return {
    first: {
      notes: isSounding(stack, stack.selected) ? shown.notes : [],
      bars: shown.bars,
      part: shown.part,
    },
    sound: settings.preview.sound,
    others: previewLayers(stack),
    kick: settings.preview.kick,
    bpm: settings.bpm,
  };
}

/** Renders a preview of given layers with the bundled renderer and measures its levels. */
export function renderPreview(
  on: Page,
  request: PreviewRequest,
): Promise<RenderResult> {
  return renderWith(on, "renderPreview", request);
}
