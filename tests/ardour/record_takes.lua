-- Opens the session made by make_session.lua and records takes of Gen's MIDI output on
-- Rec. Each take sets a tempo, locates to a beat, rolls until a later beat and stops,
-- with the test keys holding one key between two beats when the take names it.
-- Arguments: session folder, session name, then one "bpm:fromBeat:untilBeat" or
-- "bpm:fromBeat:untilBeat:key:downBeat:upBeat" per take.
-- Prints, per take, the recorded region, its notes (positions in ticks from the session's
-- beat 0) and the tap's counters a second after the stop, as lines starting with LUMENO.
local sessionDir, sessionName = arg[1], arg[2]
local ticksPerBeat = 1920

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0, "the dummy audio engine did not start")

local session = load_session (sessionDir, sessionName)
assert (session, "the session could not be loaded")

local function report (...)
    print (table.concat ({ "LUMENO", ... }, " "))
end

local function waitUntil (condition, seconds)
    local deadline = ARDOUR.LuaAPI.monotonic_time () + seconds * 1000000
    while not condition () do
        if ARDOUR.LuaAPI.monotonic_time () >= deadline then
            return false
        end
        ARDOUR.LuaAPI.usleep (10000)
    end
    return true
end

local function waitFor (condition, seconds, what)
    assert (waitUntil (condition, seconds), "timed out waiting for " .. what)
end

local function ticksOf (beats)
    local whole, ticks = string.match (beats:str (), "^(%-?%d+):(%d+)$")
    return tonumber (whole) * ticksPerBeat + tonumber (ticks)
end

local function sampleAtBeat (beat)
    local ticks = math.floor (beat * ticksPerBeat + 0.5)
    return Temporal.TempoMap.read ():sample_at_beats (Temporal.Beats (ticks // ticksPerBeat, ticks % ticksPerBeat))
end

local function setTempo (bpm)
    local map = Temporal.TempoMap.fetch_writable ()
    map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
    Temporal.TempoMap.update (map)
end

local gen = session:route_by_name ("Gen")
local rec = session:route_by_name ("Rec"):to_track ()

local function sharedMemoryOf (name)
    for i = 0, 31 do
        local processor = gen:nth_processor (i)
        if processor:isnil () then
            break
        end
        if processor:name () == name then
            return processor:to_insert ():plugin (0):to_luaproc ():shmem ()
        end
    end
    error (name .. " is missing from Gen")
end

local tap = sharedMemoryOf ("Lumeno MIDI Tap")
local keys = sharedMemoryOf ("Lumeno Test Keys")

local function holdKey (pitch, downBeat, upBeat)
    local k = keys:to_int (0):array ()
    k[2] = pitch and sampleAtBeat (downBeat) or 0
    k[3] = pitch and sampleAtBeat (upBeat) or 0
    k[1] = pitch or 0
end

local function reportTap (take)
    local c = tap:to_int (0):array ()
    report ("tap", take, c[1], c[2], c[3], c[4])
end

local function regionNames ()
    local names = {}
    for region in rec:playlist ():region_list ():iter () do
        names[region:name ()] = true
    end
    return names
end

local function hasNewRegion (before)
    for name in pairs (regionNames ()) do
        if not before[name] then
            return true
        end
    end
    return false
end

local function reportNewRegions (take, before)
    for region in rec:playlist ():region_list ():iter () do
        if not before[region:name ()] then
            local position = region:position ():ticks ()
            local offset = region:start ():ticks ()
            report ("region", take, position, position + ticksOf (region:length ():beats ()))
            for note in ARDOUR.LuaAPI.note_list (region:to_midiregion ():model ()):iter () do
                report ("note", take, note:note (), position + ticksOf (note:time ()) - offset,
                        ticksOf (note:length ()), note:velocity (), note:channel () + 1)
            end
        end
    end
end

local function recordTake (take, bpm, fromBeat, untilBeat, key, downBeat, upBeat)
    setTempo (bpm)
    holdKey (key, downBeat, upBeat)
    local from = sampleAtBeat (fromBeat)
    session:request_locate (from, false, ARDOUR.LocateTransportDisposition.MustStop,
                            ARDOUR.TransportRequestSource.TRS_UI)
    waitFor (function () return session:transport_sample () == from end, 30, "the locate")

    local before = regionNames ()
    session:maybe_enable_record (false)
    session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)

    local stopAt = sampleAtBeat (untilBeat)
    waitFor (function () return session:transport_sample () >= stopAt end, 120, "beat " .. untilBeat)
    session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    waitFor (function () return not session:transport_rolling () end, 30, "the stop")

    -- The plug-in keeps running while the transport stands: give it a second in which it
    -- must stay silent, then read what it sent.
    ARDOUR.LuaAPI.usleep (1000000)
    report ("take", take, bpm, fromBeat)
    reportTap (take)
    -- Ardour makes the region after the stop, on its disk thread; nothing recorded, no region.
    waitUntil (function () return hasNewRegion (before) end, 10)
    reportNewRegions (take, before)
end

report ("block", session:get_block_size (), session:nominal_sample_rate ())
rec:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)

for i = 3, #arg do
    local bpm, fromBeat, untilBeat, keyPart = string.match (arg[i], "^([%d.]+):([%d.]+):([%d.]+)(.*)$")
    local key, downBeat, upBeat = string.match (keyPart, "^:(%d+):([%d.]+):([%d.]+)$")
    recordTake (i - 2, tonumber (bpm), tonumber (fromBeat), tonumber (untilBeat), tonumber (key), tonumber (downBeat),
                tonumber (upBeat))
end

close_session ()
report ("done")
