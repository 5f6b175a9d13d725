-- Makes a session with a MIDI track "Gen" that holds Lumeno MIDI (after the test keys,
-- which play into its MIDI input, and before the MIDI tap) and a MIDI track "Rec" whose
-- input is Gen's MIDI output, and saves it.
-- Arguments: plug-in format (VST3 or LV2), session folder, session name.
local format, sessionDir, sessionName = arg[1], arg[2], arg[3]

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0, "the dummy audio engine did not start")

local session = create_session (sessionDir, sessionName, 48000)
assert (session, "the session could not be created")

local function newMidiTrack (name)
    local oneMidi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
    local tracks = session:new_midi_track (oneMidi, oneMidi, true, ARDOUR.PluginInfo (), nil, nil, 1, name,
                                           ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    assert (tracks:size () == 1, "no MIDI track " .. name)
    return tracks:front ()
end

local gen = newMidiTrack ("Gen")
local rec = newMidiTrack ("Rec")

local keys = ARDOUR.LuaAPI.new_plugin (session, "Lumeno Test Keys", ARDOUR.PluginType.Lua, "")
assert (not keys:isnil (), "the test keys script was not found")
assert (gen:add_processor_by_index (keys, 0, nil, true) == 0, "the test keys could not be added")

local pluginType = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local plugin = ARDOUR.LuaAPI.new_plugin (session, "Lumeno MIDI", pluginType, "")
assert (not plugin:isnil (), "Ardour does not know the " .. format .. " of Lumeno MIDI")
assert (gen:add_processor_by_index (plugin, 1, nil, true) == 0, "the plug-in could not be added")

local tap = ARDOUR.LuaAPI.new_plugin (session, "Lumeno MIDI Tap", ARDOUR.PluginType.Lua, "")
assert (not tap:isnil (), "the MIDI tap script was not found")
assert (gen:add_processor_by_index (tap, 2, nil, true) == 0, "the MIDI tap could not be added")

gen:output ():disconnect_all (nil)
rec:input ():disconnect_all (nil)
assert (gen:output ():connect (gen:output ():midi (0), rec:input ():midi (0):name (), nil) == 0,
        "Gen's MIDI output could not be connected to Rec")

session:save_state ("", false, false, false, false, false)
close_session ()
print ("LUMENO done")
