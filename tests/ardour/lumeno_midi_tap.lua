ardour {
    ["type"] = "dsp",
    name = "Lumeno MIDI Tap",
    category = "Utility",
    license = "MIT",
    author = "Lumeno Audio",
    description = [[Passes MIDI and audio through unchanged and counts the notes that the plug-in before it sends]]
}

-- The counters live in shared memory so that the session script can read them while the
-- engine runs. Slots (1-based): note-ons while the transport rolls, note-ons while it is
-- stopped, note-ons for a note that was still sounding, notes sounding now, then one
-- sounding flag per channel and note number.
local ONS_ROLLING, ONS_STOPPED, RESTRUCK, SOUNDING, FLAGS = 1, 2, 3, 4, 4

function dsp_ioconfig ()
    return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
    self:shmem ():allocate (FLAGS + 16 * 128)
    self:shmem ():clear ()
end

function dsp_configure (ins, outs)
    n_out = outs
end

local function noteOn (c, flag)
    if Session:transport_rolling () then
        c[ONS_ROLLING] = c[ONS_ROLLING] + 1
    else
        c[ONS_STOPPED] = c[ONS_STOPPED] + 1
    end

    if c[flag] == 1 then
        c[RESTRUCK] = c[RESTRUCK] + 1
    else
        c[flag] = 1
        c[SOUNDING] = c[SOUNDING] + 1
    end
end

local function noteOff (c, flag)
    if c[flag] == 1 then
        c[flag] = 0
        c[SOUNDING] = c[SOUNDING] - 1
    end
end

local function count (c, bytes)
    local kind = bytes[1] & 0xf0
    local flag = FLAGS + 1 + (bytes[1] & 0x0f) * 128 + bytes[2]
    if kind == 0x90 and bytes[3] > 0 then
        noteOn (c, flag)
    elseif kind == 0x90 or kind == 0x80 then
        noteOff (c, flag)
    end
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
    ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)

    local midiIn = in_map:get (ARDOUR.DataType ("midi"), 0)
    if midiIn == ARDOUR.ChanMapping.Invalid then
        return
    end

    local c = self:shmem ():to_int (0):array ()
    for _, event in pairs (bufs:get_midi (midiIn):table ()) do
        if event:size () == 3 then
            count (c, event:buffer ():array ())
        end
    end
end
