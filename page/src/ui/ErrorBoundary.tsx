import { Component, Fragment, type ReactNode } from "react";

/** What the page shows instead of the screen when drawing it failed. */
export const crashMessage =
  "Something went wrong drawing Lumeno. Your pattern is safe.";

/** Properties of the error boundary. */
export interface ErrorBoundaryProps {
  /**
   * The screen to guard; mounted anew by "Reset view". A function receives the count of
   * earlier mounts, 0 for the first, so that only the first mount may take what was read
   * before it, and a screen mounted again loads the stored document itself.
   */
  children: ReactNode | ((mount: number) => ReactNode);
}

interface ErrorBoundaryState {
  failed: boolean;
  /** Counts the mounts, so that "Reset view" starts the screen from scratch. */
  mount: number;
}

/**
 * Keeps a drawing failure from blanking the page for good: without a boundary React
 * unmounts everything and the editor stays empty. The failed screen is unmounted, which
 * also cancels its pending save, so the stored document is never overwritten from a
 * broken state; "Reset view" mounts the screen again, and it loads the stored document.
 * React itself logs the error to the console.
 */
export class ErrorBoundary extends Component<
  ErrorBoundaryProps,
  ErrorBoundaryState
> {
  override state: ErrorBoundaryState = { failed: false, mount: 0 };

  static getDerivedStateFromError(): Partial<ErrorBoundaryState> {
    return { failed: true };
  }

  private readonly reset = () =>
    this.setState((state) => ({ failed: false, mount: state.mount + 1 }));

  override render() {
    const { children } = this.props;
    const { mount } = this.state;
    if (!this.state.failed)
      return (
        <Fragment key={mount}>
          {typeof children === "function" ? children(mount) : children}
        </Fragment>
      );
    return (
      <div className="plugin crashed">
        <p role="alert">{crashMessage}</p>
        <button type="button" onClick={this.reset}>
          Reset view
        </button>
      </div>
    );
  }
}
