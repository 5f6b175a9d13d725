import { useEffect } from "react";

/** The User Timing mark set when the main screen first shows the stored document. */
export const mainPaintedMark = "lumeno:main-painted";

/** Whether the mark was set already; it marks the page's first showing only. */
const marked = () => performance.getEntriesByName(mainPaintedMark).length > 0;

/**
 * Sets the "lumeno:main-painted" mark once, at the first paint after `loaded` turned
 * true, i.e. after the render that applied the stored document (the roll draws in an
 * effect of its own, which runs before this one as a child's effects run first). A
 * requestAnimationFrame callback runs just before the frame is painted; a message
 * posted from it is handled as a task after that frame, so it reads the time of the
 * paint without waiting a whole frame more, as a second requestAnimationFrame would.
 * Measurement only: it changes nothing on the screen.
 */
export function useMainPaintedMark(loaded: boolean): void {
  useEffect(() => {
    if (!loaded || marked()) return;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        if (!marked()) performance.mark(mainPaintedMark);
      };
      channel.port2.postMessage(null);
    });
  }, [loaded]);
}
