/** The rows a scrolled list draws: indices `first` up to (not including) `end`, placed `offset` px down. */
export interface VirtualWindow {
  first: number;
  end: number;
  offset: number;
  /** The height of all rows together, which the list's scroll area takes. */
  height: number;
}

/**
 * The rows of a list of `count` rows of `rowHeight` px that show in a viewport of
 * `viewport` px scrolled `scrollTop` px down, with `spare` rows more on either side
 * so a fast scroll finds them drawn. A scroll past either end is taken as the end.
 */
export function virtualWindow(
  count: number,
  rowHeight: number,
  viewport: number,
  scrollTop: number,
  spare: number,
): VirtualWindow {
  const height = count * rowHeight;
  if (count === 0 || rowHeight <= 0)
    return { first: 0, end: 0, offset: 0, height: Math.max(0, height) };
  const top = Math.min(Math.max(0, scrollTop), Math.max(0, height - viewport));
  const firstShown = Math.floor(top / rowHeight);
  const endShown = Math.ceil((top + Math.max(0, viewport)) / rowHeight);
  const first = Math.max(0, firstShown - spare);
  const end = Math.min(count, endShown + spare);
  return { first, end, offset: first * rowHeight, height };
}
