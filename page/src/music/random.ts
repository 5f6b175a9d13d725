/** A uniform random number in [0, 1); seeded sources make generators repeatable. */
export type Random = () => number;

/** The element at floor(random() × length): pick(() => 0.5, ["a", "b", "c"]) is "b". */
export function pick<T>(random: Random, list: readonly T[]): T {
  return list[Math.floor(random() * list.length)];
}

/** True with the given probability, drawing exactly once: chance(random, 0.62). */
export function chance(random: Random, probability: number): boolean {
  return random() < probability;
}
