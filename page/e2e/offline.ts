import type { Page } from "playwright-core";
import type { PartId } from "../src/music/parts";
import { autoSounds, type ConcreteSoundId } from "../src/music/sounds";
import type { RenderRequest, RenderResult } from "./offlineRenderer";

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

/** Renders one request with the bundled renderer. */
export function render(
  on: Page,
  request: RenderRequest,
): Promise<RenderResult> {
  return on.evaluate(
    (r) =>
      (
        window as unknown as {
          lumenoOffline: {
            renderPass(r: RenderRequest): Promise<RenderResult>;
          };
        }
      ).lumenoOffline.renderPass(r),
    request,
  );
}
