"""What a recorded take must hold, given the layers that the plug-in loops.

The plug-in plays every layer on its own MIDI channel and loops each from the host's
beat 0 with a loop of its bars × 4 beats, cutting each note at the end of its pass.
With swing, a note on an off-sixteenth starts swing / 12 beats late and keeps its end
unless it is too short for that. A take covers the host beats from where the transport
started up to where the recording ended, so the notes due in it follow from the layers
alone. Positions are in Ardour's ticks, 1920 to a beat.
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
    channel: int  # 1..16


@dataclass
class Take:
    bpm: float
    from_beat: float
    region: tuple = None  # (start, end) ticks of the recorded region
    notes: list = None
    tap: tuple = None  # note-ons rolling, note-ons stopped, re-struck notes, notes sounding
    regions: int = 0


def swung(note: dict, swing: float) -> tuple:
    """(start, length) in beats of a note as it sounds with the given swing."""
    start, length = note["s"], note["d"]
    if abs(start % 0.5 - 0.25) > 0.001:
        return start, length
    delay = swing / 12
    return start + delay, max(length - delay, min(length, 1 / 32))


@dataclass(frozen=True)
class HeldKey:
    """A key held on the plug-in's input in Transpose mode: the notes of the layer on
    `channel` that start while it is down sound `semitones` higher."""

    channel: int
    down: int  # ticks
    up: int  # ticks
    semitones: int


def notes_due(layers: list, swing: float, from_tick: int, end_tick: int, key: HeldKey = None) -> list:
    """Every note the layers, (channel, pattern) pairs, start in [from_tick, end_tick),
    lengths cut at the pass end, moved by the held key if there is one."""
    due = []
    for channel, pattern in layers:
        loop = pattern["bars"] * 4 * TICKS_PER_BEAT
        for k in range(from_tick // loop, end_tick // loop + 1):
            for n in pattern["notes"]:
                start_beat, length_beats = swung(n, swing)
                start_in_pass = round(start_beat * TICKS_PER_BEAT)
                start = k * loop + start_in_pass
                if from_tick <= start < end_tick:
                    length = min(round(length_beats * TICKS_PER_BEAT), loop - start_in_pass)
                    held = key is not None and key.channel == channel and key.down <= start < key.up
                    pitch = n["p"] + (key.semitones if held else 0)
                    due.append(Note(pitch, start, length, n["v"], channel))
    return sorted(due, key=lambda note: (note.start, note.channel, note.pitch))


def block_in_ticks(block_samples: int, sample_rate: int, bpm: float) -> int:
    return int(block_samples / sample_rate * bpm / 60 * TICKS_PER_BEAT) + 1


def problems_in_take(name: str, take: Take, layers: list, swing: float, block_ticks: int, key: HeldKey = None) -> list:
    """Plain sentences for everything in the take that differs from the layers."""
    if take.regions != 1 or take.region is None:
        return [f"{name}: expected one recorded region, found {take.regions}"]

    problems = []
    from_tick = round(take.from_beat * TICKS_PER_BEAT)
    region_end = take.region[1]
    due = notes_due(layers, swing, from_tick, region_end, key)
    matched = set()
    recorded = sorted(take.notes, key=lambda note: (note.start, note.channel, note.pitch))

    for note in recorded:
        # The block in which the transport starts may report its position a little early
        # or late, so only the notes at the take's very first tick may be up to one block off.
        tolerance = block_ticks if note.start == recorded[0].start else START_TOLERANCE
        candidates = [
            d
            for d in due
            if d.pitch == note.pitch and d.channel == note.channel and abs(note.start - d.start) <= tolerance
        ]
        if not candidates:
            problems.append(f"{name}: note {note} is not in its layer at that beat on that channel")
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
