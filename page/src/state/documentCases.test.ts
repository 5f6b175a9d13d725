import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { defaultSettings, parseUiState, type UiDocument } from "./document";
import type { LiveSettings } from "./live";
import { emptyStack, soundingIndices, swingStack } from "./stack";

/** One note as the shared cases write it: pitch, start, duration, velocity. */
type NoteRow = [number, number, number, number];

interface Sounds {
  midiOut: boolean;
  swing: number;
  layers: { channel: number; bars: number; notes: NoteRow[] }[];
  /** The live-input settings read, where a case states them. */
  live?: LiveSettings;
}

interface DocumentCase {
  name: string;
  document?: unknown;
  text?: string;
  sounds: Sounds;
}

// The cases the processor's tests read as well, so what the page shows of a document
// is what the plug-in plays from it.
const pageDir = join(dirname(fileURLToPath(import.meta.url)), "../..");
const fixture = JSON.parse(
  readFileSync(join(pageDir, "../tests/fixtures/document-cases.json"), "utf8"),
) as { cases: DocumentCase[] };

/**
 * What a loaded document plays: the switch, the swing, every sounding layer with its
 * swung notes and the live-input settings. A document the page cannot use leaves it as
 * a fresh page, which plays nothing.
 */
function whatSounds(document: UiDocument | null): Required<Sounds> {
  const midiOut = document?.midiOut ?? true;
  const swing = document?.settings.swing ?? defaultSettings.swing;
  const stack = swingStack(document?.stack ?? emptyStack, swing);
  const layers = soundingIndices(stack).map((i) => {
    const { channel, pattern } = stack.layers[i];
    const notes = pattern.notes.map(({ p, s, d, v }): NoteRow => [p, s, d, v]);
    return { channel, bars: pattern.bars, notes };
  });
  const live = document?.settings.live ?? defaultSettings.live;
  return { midiOut, swing, layers, live };
}

function textOf(c: DocumentCase): string {
  return c.text ?? JSON.stringify(c.document);
}

describe("the shared document cases", () => {
  it("reads a fixture with cases", () => {
    expect(fixture.cases.length).toBeGreaterThan(50);
  });

  it.each(fixture.cases.map((c) => [c.name, c] as const))(
    "the page plays what the case says: %s",
    (_, c) => {
      const { live, ...sounds } = whatSounds(parseUiState(textOf(c)));
      const { layers, live: wantLive, ...switches } = c.sounds;
      expect({ ...sounds, layers: [] }).toEqual({ ...switches, layers: [] });
      if (wantLive !== undefined) expect(live).toEqual(wantLive);
      expect(sounds.layers).toHaveLength(layers.length);
      sounds.layers.forEach((layer, i) => {
        const want = layers[i];
        expect([layer.channel, layer.bars]).toEqual([want.channel, want.bars]);
        expect(layer.notes).toHaveLength(want.notes.length);
        layer.notes.forEach(([p, s, d, v], j) => {
          const [wp, ws, wd, wv] = want.notes[j];
          expect([p, v]).toEqual([wp, wv]);
          expect(Math.abs(s - ws)).toBeLessThanOrEqual(1e-9);
          expect(Math.abs(d - wd)).toBeLessThanOrEqual(1e-9);
        });
      });
    },
  );
});
