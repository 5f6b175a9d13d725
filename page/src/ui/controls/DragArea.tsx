import { useRef, type ReactNode } from "react";
import { dragShouldStart, type DragPress } from "../workflow";

/** Properties of the drag area. */
export interface DragAreaProps {
  /** Whether there is a file to drag; without one the area is inert. */
  ready: boolean;
  /** Starts the native drag of the file; called at most once per press. */
  onDrag: () => void;
  /** Edit mode: presses on the roll edit notes, so only the hint's grip starts the drag. */
  gripOnly?: boolean;
  children: ReactNode;
}

/** The area around the roll: pressing and moving 6 px hands the pattern to the host as a file drag. */
export function DragArea({
  ready,
  onDrag,
  gripOnly = false,
  children,
}: DragAreaProps) {
  const press = useRef<DragPress | null>(null);
  const forget = () => (press.current = null);
  return (
    <div
      className={ready ? "drag-src ready" : "drag-src"}
      title={ready ? "Drag into your DAW or piano roll" : undefined}
      onMouseDown={(event) => {
        const onGrip =
          event.target instanceof Element &&
          event.target.closest(".drag-hint") !== null;
        if (event.button === 0 && ready && (onGrip || !gripOnly))
          press.current = {
            x: event.clientX,
            y: event.clientY,
            started: false,
          };
      }}
      onMouseMove={(event) => {
        // buttons bit 1 is the primary button: a release outside the window leaves
        // a press behind, which must not start a drag on the next hover.
        if ((event.buttons & 1) === 0 || !ready) return;
        if (!dragShouldStart(press.current, event.clientX, event.clientY))
          return;
        press.current = { ...(press.current as DragPress), started: true };
        onDrag();
      }}
      onMouseUp={forget}
      onMouseLeave={forget}
    >
      {children}
      {ready && (
        <div className="drag-hint">⇱ Drag into your DAW or piano roll</div>
      )}
    </div>
  );
}
