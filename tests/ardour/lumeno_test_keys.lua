ardour {
    ["type"] = "dsp",
    name = "Lumeno Test Keys",
    category = "Utility",
    license = "MIT",
    author = "Lumeno Audio",
    description = [[Plays one key into the plug-in after it while the transport rolls, as a keyboard on the track would; the session script sets the key and the samples it goes down and up at]]
}

-- Shared memory (1-based): the key's note number (0: no key), the transport sample it
-- goes down at, the one it comes up at.
local PITCH, DOWN, UP = 1, 2, 3

function dsp_ioconfig ()
    return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (rate)
    self:shmem ():allocate (3)
    self:shmem ():clear ()
end

function dsp_run (_, _, n_samples)
    local sent = 1
    for _, event in ipairs (midiin) do
        midiout[sent] = event
        sent = sent + 1
    end

    local key = self:shmem ():to_int (0):array ()
    if key[PITCH] == 0 or not Session:transport_rolling () then
        return
    end

    -- Event times are 1-based offsets into the block.
    local blockStart = Session:transport_sample ()
    for _, change in ipairs ({ { key[DOWN], 0x90, 100 }, { key[UP], 0x80, 0 } }) do
        local at = change[1] - blockStart
        if at >= 0 and at < n_samples then
            midiout[sent] = { time = at + 1, data = { change[2], key[PITCH], change[3] } }
            sent = sent + 1
        end
    end
end
