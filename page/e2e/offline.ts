import type { Page } from "playwright-core";
import type { PartId } from "../src/music/parts";
import { autoSounds, type ConcreteSoundId } from "../src/music/sounds";
import type {
  AnalysedResult,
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
}

// Calls one of them in the page.
function renderWith<K extends keyof PassRenderer>(
  on: Page,
  name: K,
  request: RenderRequest,
): ReturnType<PassRenderer[K]> {
  return on.evaluate(
    ({ name, request }) =>
      (window as unknown as { lumenoOffline: PassRenderer }).lumenoOffline[
        name
      ](request),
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
