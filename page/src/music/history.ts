/**
 * Undo and redo stacks of shown entries. An entry may be the empty state (for example null
 * for "no pattern"), which is a real entry: undoing the first generation returns to it.
 * `undo` and `redo` return undefined when there is nothing to step to.
 */
export class History<E> {
  private readonly older: E[] = [];
  private readonly undone: E[] = [];

  /** A history keeping at most `limit` entries to step back to. */
  constructor(readonly limit = 30) {}

  /** Records the entry now shown before it is replaced; a new branch forgets what was undone. */
  push(entry: E): void {
    this.older.push(entry);
    if (this.older.length > this.limit) this.older.shift();
    this.undone.length = 0;
  }

  /** The entry to show instead of `current`, or undefined when there is none. */
  undo(current: E): E | undefined {
    if (this.older.length === 0) return undefined;
    const entry = this.older.pop() as E;
    this.undone.push(current);
    return entry;
  }

  /** The undone entry to show again instead of `current`, or undefined when there is none. */
  redo(current: E): E | undefined {
    if (this.undone.length === 0) return undefined;
    const entry = this.undone.pop() as E;
    this.older.push(current);
    return entry;
  }

  /** Forgets every entry, older and undone. */
  clear(): void {
    this.older.length = 0;
    this.undone.length = 0;
  }

  /** Older entries, the most recent last. */
  get past(): readonly E[] {
    return this.older;
  }

  /** Undone entries, the most recently undone last. */
  get future(): readonly E[] {
    return this.undone;
  }

  /** Whether there is an entry to step back to. */
  canUndo(): boolean {
    return this.older.length > 0;
  }

  /** Whether there is an undone entry to step forward to. */
  canRedo(): boolean {
    return this.undone.length > 0;
  }
}
