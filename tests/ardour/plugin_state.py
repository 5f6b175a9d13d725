"""Puts a UI-state document into the plug-in state that an Ardour session has stored.

The plug-in's own block is JUCE's XML-in-binary: the magic "VC2!", a little-endian
32-bit length, then the UTF-8 text of a <Lumeno version ui/> element ending in a zero
byte. JUCE's wrappers may append data of their own behind that block, which is kept.

Ardour keeps a VST3's state in the session file as a base64 <chunk>: a VST3 preset
stream whose one "Comp" entry holds the component state. An LV2's state lives in
plugins/<id>/state<n>/state.ttl, where JUCE stores the block as text in JUCE's own
base64 variant ("<size>." followed by the bits, least significant first).
"""

import base64
import re
import struct
from pathlib import Path
from xml.etree import ElementTree
from xml.sax.saxutils import quoteattr

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
VST3_HEADER_SIZE = 48  # "VST3", version, 32-character class id, offset of the chunk list


def lumeno_block(document: str) -> bytes:
    text = '<?xml version="1.0" encoding="UTF-8"?> <Lumeno version="1.0.0" ui=%s/>' % quoteattr(document)
    xml = text.encode("utf-8") + b"\0"
    return b"VC2!" + struct.pack("<I", len(xml)) + xml


def with_document(state: bytes, document: str) -> bytes:
    """The state with the plug-in's block replaced, anything behind it kept."""
    if state[:4] != b"VC2!":
        raise ValueError("the stored state does not start with the plug-in's block")
    block_end = 8 + struct.unpack("<I", state[4:8])[0]
    return lumeno_block(document) + state[block_end:]


def juce_base64_decode(text: str) -> bytes:
    size, digits = text.split(".", 1)
    value = 0
    for i, digit in enumerate(digits):
        value |= JUCE_BASE64.index(digit) << (6 * i)
    return value.to_bytes(int(size) + 1, "little")[: int(size)]


def juce_base64_encode(data: bytes) -> str:
    value = int.from_bytes(data, "little")
    digits = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(JUCE_BASE64[(value >> (6 * i)) & 63] for i in range(digits))


def vst3_chunk_with_document(chunk: bytes, document: str) -> bytes:
    if chunk[:4] != b"VST3":
        raise ValueError("the VST3 chunk has no VST3 preset header")
    list_offset = struct.unpack("<q", chunk[40:48])[0]
    chunk_list = chunk[list_offset:]
    if chunk_list[:4] != b"List" or struct.unpack("<i", chunk_list[4:8])[0] != 1 or chunk_list[8:12] != b"Comp":
        raise ValueError("the VST3 chunk does not hold exactly one component state")
    offset, size = struct.unpack("<qq", chunk_list[12:28])
    component = with_document(chunk[offset : offset + size], document)
    entries = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", VST3_HEADER_SIZE, len(component))
    header = chunk[:40] + struct.pack("<q", VST3_HEADER_SIZE + len(component))
    return header + component + entries


def put_document_into_vst3(session_file: Path, document: str) -> None:
    text = session_file.read_text(encoding="utf-8")
    root = ElementTree.fromstring(text)
    chunks = root.findall(".//Processor[@type='vst3']/vst3/chunk")
    if len(chunks) != 1:
        raise ValueError(f"expected one VST3 plug-in state in {session_file}, found {len(chunks)}")
    old = chunks[0].text.strip()
    new = base64.b64encode(vst3_chunk_with_document(base64.b64decode(old), document)).decode("ascii")
    session_file.write_text(text.replace(old, new), encoding="utf-8")


def put_document_into_lv2(session_dir: Path, session_name: str, document: str) -> None:
    # Ardour may leave older state folders behind: the session file names the one in use.
    root = ElementTree.fromstring((session_dir / f"{session_name}.ardour").read_text(encoding="utf-8"))
    state_dirs = [node.get("state-dir") for node in root.findall(".//Processor/lv2[@state-dir]")]
    if len(state_dirs) != 1:
        raise ValueError(f"expected one LV2 plug-in with state in {session_dir}, found {len(state_dirs)}")
    state_files = list(session_dir.glob(f"plugins/*/{state_dirs[0]}/state.ttl"))
    if len(state_files) != 1:
        raise ValueError(f"expected one LV2 state file in {session_dir}, found {len(state_files)}")
    text = state_files[0].read_text(encoding="utf-8")
    found = re.search(r':StateString>\s+"([0-9]+\.[^"]*)"', text)
    if found is None:
        raise ValueError(f"no JUCE state string in {state_files[0]}")
    old = found.group(1)
    new = juce_base64_encode(with_document(juce_base64_decode(old), document))
    state_files[0].write_text(text.replace(old, new), encoding="utf-8")


def put_document(plugin_format: str, session_dir: Path, session_name: str, document: str) -> None:
    """Replaces the stored UI-state document of the session's one Lumeno MIDI."""
    if plugin_format == "VST3":
        put_document_into_vst3(session_dir / f"{session_name}.ardour", document)
    else:
        put_document_into_lv2(session_dir, session_name, document)
