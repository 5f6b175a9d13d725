"""What a recorded take must hold, given the pattern that the plug-in loops.

The plug-in loops its pattern from the host's beat 0 with a loop of bars × 4 beats,
cutting each note at the end of its pass. A take covers the host beats from where the
transport started up to where the recording ended, so the notes due in it follow from
the pattern alone. Positions are in Ardour's ticks, 1920 to a beat.
"""

from dataclasses import dataclass

TICKS_PER_BEAT = 1920
# Ardour turns sample positions into ticks by truncation, so an exact beat may read one
# tick early; a length is the difference of two such positions.
START_TOLERANCE = 1
LENGTH_TOLERANCE = 2


@dataclass(frozen=True)
class Note:
    pitch: int
    start: int  # ticks from the session's beat 0
    length: int  # ticks
    velocity: int


@dataclass
class Take:
    bpm: float
    from_beat: float
    region: tuple = None  # (start, end) ticks of the recorded region
    notes: list = None
    tap: tuple = None  # note-ons rolling, note-ons stopped, re-struck notes, notes sounding
    regions: int = 0


def notes_due(pattern: dict, from_tick: int, end_tick: int) -> list:
    """Every note the pattern starts in [from_tick, end_tick), lengths cut at the pass end."""
    loop = pattern["bars"] * 4 * TICKS_PER_BEAT
    due = []
    for k in range(from_tick // loop, end_tick // loop + 1):
        for n in pattern["notes"]:
            start_in_pass = round(n["s"] * TICKS_PER_BEAT)
            start = k * loop + start_in_pass
            if from_tick <= start < end_tick:
                length = min(round(n["d"] * TICKS_PER_BEAT), loop - start_in_pass)
                due.append(Note(n["p"], start, length, n["v"]))
    return sorted(due, key=lambda note: (note.start, note.pitch))


def block_in_ticks(block_samples: int, sample_rate: int, bpm: float) -> int:
    return int(block_samples / sample_rate * bpm / 60 * TICKS_PER_BEAT) + 1


def problems_in_take(name: str, take: Take, pattern: dict, block_ticks: int) -> list:
    """Plain sentences for everything in the take that differs from the pattern."""
    if take.regions != 1 or take.region is None:
        return [f"{name}: expected one recorded region, found {take.regions}"]

    problems = []
    from_tick = round(take.from_beat * TICKS_PER_BEAT)
    region_end = take.region[1]
    due = notes_due(pattern, from_tick, region_end)
    matched = set()
    recorded = sorted(take.notes, key=lambda note: (note.start, note.pitch))

    for index, note in enumerate(recorded):
        # The block in which the transport starts may report its position a little early
        # or late, so only the take's very first note may be up to one block off.
        tolerance = block_ticks if index == 0 else START_TOLERANCE
        candidates = [d for d in due if d.pitch == note.pitch and abs(note.start - d.start) <= tolerance]
        if not candidates:
            problems.append(f"{name}: note {note} is not in the pattern at that beat")
            continue
        expected = min(candidates, key=lambda d: abs(d.start - note.start))
        if expected in matched:
            problems.append(f"{name}: note {note} sounds twice")
            continue
        matched.add(expected)
        if note.velocity != expected.velocity:
            problems.append(f"{name}: note {note} should have velocity {expected.velocity}")
        cut_by_stop = abs(note.start + note.length - region_end) <= LENGTH_TOLERANCE
        if abs(note.length - expected.length) > LENGTH_TOLERANCE and not cut_by_stop:
            problems.append(f"{name}: note {note} should last {expected.length} ticks")

    # A note due in the take's last block may fall after the recording's end.
    for expected in due:
        if expected not in matched and expected.start < region_end - block_ticks:
            problems.append(f"{name}: missing note {expected}")

    _, ons_stopped, restruck, sounding = take.tap
    if ons_stopped:
        problems.append(f"{name}: {ons_stopped} note-ons while the transport stood")
    if restruck:
        problems.append(f"{name}: {restruck} note-ons for notes that were still sounding")
    if sounding:
        problems.append(f"{name}: {sounding} notes still sounding a second after the stop")
    if not recorded:
        problems.append(f"{name}: nothing was recorded")
    return problems
