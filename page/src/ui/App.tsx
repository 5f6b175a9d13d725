import { useEffect, useState } from "react";
import { api, type HostInfo } from "../bridge/api";

/** The host line of the header: format and version, then the host's tempo when it reports one. */
export function hostLine(info: HostInfo | null): string {
  if (info === null) return "";
  let line = `${info.format} · v${info.version}`;
  if (info.bpm > 0) {
    line += ` · host ${Math.round(info.bpm * 100) / 100} BPM`;
    if (info.playing) line += " ▶";
  }
  return line;
}

/**
 * The page's root component. The controls, piano roll and preview are not here yet,
 * so the screen says so instead of offering buttons that would do nothing.
 */
export function App() {
  const [hostInfo, setHostInfo] = useState<HostInfo | null>(null);

  useEffect(() => {
    let live = true;
    void api.getHostInfo().then((info) => {
      if (live) setHostInfo(info);
    });
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="plugin">
      <header>
        <h1>
          LUMEN<b>O</b> · MIDI
        </h1>
        <span>{hostLine(hostInfo)}</span>
      </header>
      <main>
        <section className="controls" />
        <section className="roll-col">
          <div className="status">
            The pattern controls are not available in this build yet.
          </div>
        </section>
      </main>
    </div>
  );
}
