#!/usr/bin/env python3
"""Ardour plays Lumeno MIDI headless and records what it sends.

Debian's Ardour 7 runs Lua scripts without a display or a sound card (ardour7-lua on
the dummy audio backend). With a home folder of its own, this test:
  1. indexes the VST3 with Ardour's scanner (an LV2 is found through LV2_PATH);
  2. makes a session: the plug-in and a MIDI tap on track "Gen", whose MIDI output is
     the input of track "Rec", and saves it;
  3. writes a known swung stack of two layers, on channels 1 and 10, into the plug-in's
     state stored in the session;
  4. reopens the session and records takes on Rec at two tempos, the second after a
     locate to bar 3, each stopped while a note sounds;
  5. checks that every recorded note lies on the channel and at the beat where its
     layer, looping its own length and swung, puts it, that none is missing, doubled
     or longer than its layer says, and, through the tap, that the
     plug-in ends every note at the stop and starts none while the transport stands;
  6. switches the plug-in's live input to Transpose and records one more take while
     a test processor before the plug-in on Gen holds a key on its MIDI input, which
     must transpose the lead's notes that start while it is down, and no others.
Every process it starts runs in a process group of its own, which is killed on any exit.
"""

import argparse
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
from pathlib import Path

import plugin_state
from take_checks import TICKS_PER_BEAT, HeldKey, Note, Take, block_in_ticks, problems_in_take

HERE = Path(__file__).resolve().parent
SESSION_NAME = "lumeno"

# Four bars; one note off the grid, one pitch struck twice back to back, one on an
# off-sixteenth that swing moves, and a last note that runs past the loop's end and must
# be cut there.
PATTERN = {
    "name": "Ardour test",
    "part": "lead",
    "bars": 4,
    "notes": [
        {"p": 60, "s": 0, "d": 0.5, "v": 100},
        {"p": 62, "s": 1.5, "d": 0.25, "v": 90},
        {"p": 62, "s": 1.75, "d": 0.25, "v": 91},
        {"p": 64, "s": 3, "d": 1, "v": 80},
        {"p": 63, "s": 5.25, "d": 0.5, "v": 75},
        {"p": 65, "s": 9, "d": 0.5, "v": 70},
        {"p": 67, "s": 14.5, "d": 2, "v": 60},
    ],
}

# A second layer of two bars on channel 10, looping twice as often as the first: a note
# on the beat, and two on off-sixteenths that swing moves, one shortened by it.
DRUMS = {
    "name": "Ardour test drums",
    "part": "drums",
    "bars": 2,
    "notes": [
        {"p": 36, "s": 0, "d": 0.25, "v": 110},
        {"p": 38, "s": 1.25, "d": 0.25, "v": 100},
        {"p": 42, "s": 2.25, "d": 0.5, "v": 90},
    ],
}

# (channel, pattern) of each layer, and the swing: 0.6 moves a note 0.05 beats, 96 ticks.
LAYERS = [(1, PATTERN), (10, DRUMS)]
SWING = 0.6

# (tempo, beat to start from, beat to stop after). Both stops fall while a note sounds
# (64 at beats 19 to 20, 63 swung to beats 21.3 to 21.75) and more than a beat before
# the next.
TAKES = [(120, 0, 19.5), (137, 8, 21.6)]

# The take played live: the plug-in in Transpose mode, D held on its input from beat 3.1
# to beat 9.1 (clear of every note's start), so the lead's notes that start in between
# (63 swung to 5.3 and 65 at 9) sound two semitones up, the one sounding at the key
# (64 from beat 3) ends as it began and the drums never move.
LIVE_SETTINGS = {"mode": "transpose", "through": False, "channel": 0, "quantise": "beat", "latch": False}
LIVE_TAKE = (120, 0, 11.5)
LIVE_KEY = (62, 3.1, 9.1)

STEP_SECONDS = 120


def die_with_parent():
    """Runs in the child before exec: the kernel kills it if this test dies first."""
    pr_set_pdeathsig = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(pr_set_pdeathsig, signal.SIGKILL)


def run(command, env, what):
    """Runs a command in a process group of its own and returns its output, stdout then
    stderr; the whole group is killed when the command ends, fails, times out or this
    test is stopped. The two streams are read apart because Ardour's libraries write
    warnings to stderr mid-line, which would split the script's LUMENO lines."""
    process = subprocess.Popen(
        command,
        env=env,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        errors="replace",
        start_new_session=True,
        preexec_fn=die_with_parent,
    )
    timed_out = False
    try:
        output, errors = process.communicate(timeout=STEP_SECONDS)
    except subprocess.TimeoutExpired:
        timed_out = True
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
    if timed_out:
        output, errors = process.communicate()
        fail(f"{what} took longer than {STEP_SECONDS} s", output + errors)
    return output + errors


def fail(message, output=""):
    if output:
        print("\n".join(output.splitlines()[-60:]))
    print(f"FAILED: {message}")
    sys.exit(1)


def reports(output, what):
    """The LUMENO lines of a Lua script's output, split into words; the script's last
    line says it got through."""
    lines = [line.split()[1:] for line in output.splitlines() if line.startswith("LUMENO ")]
    if ["done"] not in lines:
        fail(f"{what} did not finish", output)
    return lines


def ardour_environment(work_dir: Path, plugin_format: str, bundle: Path):
    home = work_dir / "home"
    scripts = home / ".config" / "ardour7" / "scripts"
    scripts.mkdir(parents=True)
    shutil.copy(HERE / "lumeno_midi_tap.lua", scripts)
    shutil.copy(HERE / "lumeno_test_keys.lua", scripts)

    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["HOME"] = str(home)
    env["XDG_CONFIG_HOME"] = str(home / ".config")
    env["XDG_CACHE_HOME"] = str(home / ".cache")
    env[f"{plugin_format}_PATH"] = str(bundle.parent)
    return env


def copy_bundle(bundle: Path, work_dir: Path) -> Path:
    """A copy of its own: Ardour drops an indexed plug-in whose files change later."""
    copy = work_dir / "plugins" / bundle.name
    shutil.copytree(bundle, copy, symlinks=True)
    return copy


def index_vst3(scanner: Path, bundle: Path, env):
    # The scanner needs Ardour's libraries, which live beside it.
    scanner_env = dict(env, LD_LIBRARY_PATH=str(scanner.parent))
    output = run([str(scanner), "-f", str(bundle)], scanner_env, "the VST3 scanner")
    if "Found Plugin: Lumeno MIDI" not in output:
        fail(f"Ardour's scanner did not index {bundle}", output)


def ui_document(live=None):
    layers = [
        {"pattern": pattern, "channel": channel, "muted": False, "solo": False} for channel, pattern in LAYERS
    ]
    return json.dumps(
        {
            "v": 1,
            "settings": {"part": "lead", "swing": SWING, "snap": False, **({"live": live} if live else {})},
            "pattern": PATTERN,
            "stack": {"progression": [0, 5, 3, 4], "layers": layers, "selected": 0},
            "midiOut": True,
        },
        separators=(",", ":"),
    )


def read_takes(lines):
    block_samples = sample_rate = 0
    takes = {}
    for words in lines:
        kind, values = words[0], words[1:]
        if kind == "block":
            block_samples, sample_rate = int(values[0]), int(values[1])
        elif kind == "take":
            takes[values[0]] = Take(float(values[1]), float(values[2]), notes=[])
        elif kind == "tap":
            takes[values[0]].tap = tuple(int(v) for v in values[1:])
        elif kind == "region":
            takes[values[0]].region = (int(values[1]), int(values[2]))
            takes[values[0]].regions += 1
        elif kind == "note":
            takes[values[0]].notes.append(Note(*(int(v) for v in values[1:])))
    return block_samples, sample_rate, takes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--format", choices=("VST3", "LV2"), required=True)
    parser.add_argument("--bundle", type=Path, required=True)
    parser.add_argument("--ardour-lua", default="ardour7-lua")
    parser.add_argument("--vst3-scanner", type=Path, default=Path("/usr/lib/ardour7/ardour-vst3-scanner"))
    parser.add_argument("--work-dir", type=Path, required=True)
    args = parser.parse_args()

    # CTest stops a test that runs too long with SIGTERM: leave through the clean-up path.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    shutil.rmtree(args.work_dir, ignore_errors=True)
    bundle = copy_bundle(Path(os.path.abspath(args.bundle)), args.work_dir)
    env = ardour_environment(args.work_dir, args.format, bundle)
    session_dir = args.work_dir / "session"

    if args.format == "VST3":
        index_vst3(args.vst3_scanner, bundle, env)

    make = [args.ardour_lua, str(HERE / "make_session.lua"), args.format, str(session_dir), SESSION_NAME]
    reports(run(make, env, "making the session"), "making the session")

    plugin_state.put_document(args.format, session_dir, SESSION_NAME, ui_document())

    takes = [f"{bpm}:{start}:{stop}" for bpm, start, stop in TAKES]
    problems = check_takes(args, env, session_dir, takes, f"{args.format} take")

    plugin_state.put_document(args.format, session_dir, SESSION_NAME, ui_document(LIVE_SETTINGS))
    key_pitch, key_down, key_up = LIVE_KEY
    live_take = ":".join(str(v) for v in (*LIVE_TAKE, *LIVE_KEY))
    key = HeldKey(1, round(key_down * TICKS_PER_BEAT), round(key_up * TICKS_PER_BEAT), key_pitch - 60)
    problems += check_takes(args, env, session_dir, [live_take], f"{args.format} live take", key)

    if problems:
        fail("\n".join(problems))
    print(f"Ardour recorded the {args.format} exactly as its swung layers loop, each on its channel, "
          "and as a key on its track transposes them")


def check_takes(args, env, session_dir: Path, takes: list, what: str, key: HeldKey = None) -> list:
    """Records the takes in the saved session and returns what is wrong with them."""
    record = [args.ardour_lua, str(HERE / "record_takes.lua"), str(session_dir), SESSION_NAME, *takes]
    output = run(record, env, f"recording the {what}s")
    block_samples, sample_rate, recorded = read_takes(reports(output, f"recording the {what}s"))

    if len(recorded) != len(takes):
        fail(f"{len(recorded)} of {len(takes)} {what}s were recorded", output)

    problems = []
    for number, take in recorded.items():
        name = f"{what} {number} ({take.bpm:g} BPM from beat {take.from_beat:g})"
        block_ticks = block_in_ticks(block_samples, sample_rate, take.bpm)
        take_problems = problems_in_take(name, take, LAYERS, SWING, block_ticks, key)
        problems += take_problems
        print(f"{name}: {len(take.notes)} notes recorded, {take.tap[0]} note-ons sent so far, "
              f"{len(take_problems)} problems")
        for note in take.notes:
            print(f"    {note}")
    return problems


if __name__ == "__main__":
    main()
