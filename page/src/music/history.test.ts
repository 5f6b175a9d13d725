import { describe, expect, it } from "vitest";
import { History } from "./history";

describe("History", () => {
  it("keeps the 30 most recent entries and undoes 30 times in a row", () => {
    const history = new History<number>();
    for (let i = 1; i <= 31; i++) history.push(i);
    expect(history.past).toHaveLength(30);
    expect(history.past[0]).toBe(2);

    let shown = 32;
    const undone: number[] = [];
    for (let i = 0; i < 30; i++) {
      const entry = history.undo(shown);
      expect(entry).toBeDefined();
      undone.push(entry as number);
      shown = entry as number;
    }
    expect(undone[0]).toBe(31);
    expect(undone[29]).toBe(2);
    expect(history.undo(shown)).toBeUndefined();
    expect(history.canUndo()).toBe(false);
    expect(history.future).toHaveLength(30);
  });

  it("undoes the first generation to the empty state and redoes it", () => {
    const history = new History<string | null>(30);
    history.push(null);
    expect(history.undo("first")).toBeNull();
    expect(history.canRedo()).toBe(true);
    expect(history.redo(null)).toBe("first");
    expect(history.canRedo()).toBe(false);
    expect(history.canUndo()).toBe(true);
  });

  it("forgets undone entries when a new one is pushed", () => {
    const history = new History<string>(3);
    history.push("a");
    history.push("b");
    history.undo("c");
    history.push("d");
    expect(history.canRedo()).toBe(false);
    expect(history.redo("e")).toBeUndefined();
    expect(history.past).toEqual(["a", "d"]);
  });

  it("does not record the current entry when there is nothing to step to", () => {
    const history = new History<string>();
    expect(history.undo("x")).toBeUndefined();
    expect(history.redo("x")).toBeUndefined();
    expect(history.past).toEqual([]);
    expect(history.future).toEqual([]);
  });
});
