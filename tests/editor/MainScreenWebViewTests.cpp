// The main screen in the editor's real web view, driven as a user drives it: buttons
// are clicked and switches flipped on the page's own elements, and each test checks
// what reaches the processor through the page's debounced document save. Runs under
// Xvfb inside secret_service_session.sh, in the same program as the bridge tests.

#include "WebViewHarness.h"
#include "tests/engine/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace
{
using namespace std::chrono_literals;

// The page saves its document 150 ms after the last change; the rest is room for a
// busy machine and for the trip through the web view's helper process.
constexpr auto saveMargin = 2s;

using NoteValues = std::tuple<int, double, double, int>; // pitch, start, duration, velocity

// Between the two note names of a pitch range, and alone in the meta row without a pattern.
const auto enDash = juce::String::fromUTF8 ("\xe2\x80\x93");

std::vector<NoteValues> notesOf (const LumenoProcessor::Pattern& pattern)
{
    std::vector<NoteValues> notes;
    for (const auto& note : pattern.notes)
        notes.emplace_back (note.pitch, note.startBeat, note.durationBeats, note.velocity);
    return notes;
}

/** The notes of a pattern record as the page wrote them into its document. */
std::vector<NoteValues> notesOf (const juce::var& patternRecord)
{
    std::vector<NoteValues> notes;
    if (const auto* list = patternRecord["notes"].getArray())
        for (const auto& note : *list)
            notes.emplace_back ((int) note["p"], (double) note["s"], (double) note["d"], (int) note["v"]);
    return notes;
}

/** The page's name of a MIDI pitch, middle C being "C4". */
juce::String noteName (int pitch)
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[((pitch % 12) + 12) % 12] + juce::String ((int) std::floor (pitch / 12.0) - 1);
}

/** The meta row's pitch range of a pattern with notes, as in "A2–E4". */
juce::String rangeOf (const LumenoProcessor::Pattern& pattern)
{
    int low = 127, high = 0;
    for (const auto& note : pattern.notes)
    {
        low = juce::jmin (low, note.pitch);
        high = juce::jmax (high, note.pitch);
    }
    return noteName (low) + enDash + noteName (high);
}

/** The folder CMake builds into: the nearest one above this program that holds CMakeCache.txt. */
juce::File buildFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    while (! folder.getChildFile ("CMakeCache.txt").existsAsFile() && ! folder.isRoot())
        folder = folder.getParentDirectory();
    return folder;
}

/** What the processor holds: its stored document, parsed, and the pattern it plays. */
struct Held
{
    juce::var document;
    std::shared_ptr<const LumenoProcessor::Pattern> pattern;
};

/** What the meta row under the piano roll shows. */
struct Shown
{
    juce::String name, noteCount, range;

    bool operator== (const Shown& other) const
    {
        return std::tie (name, noteCount, range) == std::tie (other.name, other.noteCount, other.range);
    }
};

class MainScreenOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        openEditor();
        // Once the page has read the (empty) stored document it writes its own, which
        // also tells that it is ready for clicks.
        ASSERT_TRUE (PageDriver::poll (10s, [this] { return (int) held().document["v"] == 1; }))
            << "the page never wrote its document";
    }

    void TearDown() override { closeEditor(); }

    void openEditor()
    {
        window = onMessageThread ([this] { return std::make_unique<EditorWindow> (processor); });
        page = std::make_unique<PageDriver> (window->getEditor());
        ASSERT_TRUE (page->waitForPage()) << "the embedded page did not load";
    }

    void closeEditor()
    {
        page.reset();
        onMessageThread ([this] { window.reset(); });
    }

    bool run (const juce::String& script) { return (bool) page->evaluate (script); }

    bool waitFor (const juce::String& condition, std::chrono::milliseconds timeout = 10s)
    {
        return PageDriver::poll (timeout, [&] { return run (condition); });
    }

    // The Linux web view's pipe to its helper process sizes each message by its count of
    // characters but sends its UTF-8 bytes, so a message holding a character outside ASCII
    // arrives cut short and is dropped; for an evaluation, every later answer then goes to
    // the caller before. Texts therefore cross it in ASCII only, with \u escapes.

    /** A JavaScript literal of `value` in ASCII. */
    static juce::String literal (const juce::var& value)
    {
        return juce::JSON::toString (value, juce::JSON::FormatOptions {}
                                                .withEncoding (juce::JSON::Encoding::ascii)
                                                .withSpacing (juce::JSON::Spacing::none));
    }

    /** The value of a page expression, sent back as JSON in ASCII. */
    juce::var read (const juce::String& expression)
    {
        return juce::JSON::parse (
            page->evaluate (
                    "JSON.stringify(" + expression +
                    R"().replace(/[\u007f-\uffff]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0')))")
                .toString());
    }

    /** Clicks the enabled button whose accessible name (its aria-label, else its text) is `name`. */
    void clickButton (const juce::String& name)
    {
        ASSERT_TRUE (run ("(function () { const b = [...document.querySelectorAll('button')].find((b) =>"
                          " (b.getAttribute('aria-label') ?? b.textContent) === " +
                          literal (name) + " && !b.disabled); if (!b) return false; b.click(); return true; })()"))
            << name;
    }

    /** Puts a value into a menu or text field the way the user does, announced by the
        event the page listens for ("change" for menus, "input" for text). React keeps its
        own record of each field's value and ignores an event that does not change it, so
        the value is set through the element type's own setter, past that record.
        `element` is a page expression that finds the field. */
    void enterInto (const juce::String& element, const juce::String& value, const juce::String& event)
    {
        ASSERT_TRUE (run ("(function () { const e = " + element +
                          "; if (!e) return false;"
                          " Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), 'value').set.call(e, " +
                          literal (value) + "); e.dispatchEvent(new Event(" + literal (event) +
                          ", { bubbles: true })); return true; })()"))
            << element;
    }

    /** enterInto for the field with the id `id`. */
    void enter (const juce::String& id, const juce::String& value, const juce::String& event)
    {
        enterInto ("document.getElementById(" + literal (id) + ")", value, event);
    }

    /** The meta row's name, note count and pitch range; empty texts when the page does not answer. */
    Shown shown()
    {
        const auto texts = read ("[...document.querySelectorAll('.meta > b, .meta > span')].map((e) => e.textContent)");
        if (texts.size() != 3)
            return {};
        return { texts[0].toString(), texts[1].toString(), texts[2].toString() };
    }

    /** Clicks a button that brings another pattern on screen, waits for the meta row to
        name it, and returns that name. */
    juce::String press (const juce::String& button)
    {
        const auto previous = shown().name;
        clickButton (button);

        auto name = previous;
        PageDriver::poll (10s, [&] { return (name = shown().name) != previous; });
        return name;
    }

    /** Read on the message thread, where the page's setUiState runs, so that the document
        and the pattern always come from the same save. */
    Held held()
    {
        return onMessageThread (
            [this] {
                return Held { juce::JSON::parse (processor.getUiState()), processor.getPatternSnapshot() };
            });
    }

    /** Waits, no longer than the save takes, until the processor's stored document holds
        the pattern the meta row shows (by name and note count) and the processor plays
        exactly that document's notes over bars × 4 beats. */
    testing::AssertionResult processorFollowsThePage()
    {
        const auto meta = shown();
        Held last;

        const auto follows =
            PageDriver::poll (saveMargin,
                              [&]
                              {
                                  last = held();
                                  const auto& stored = last.document["pattern"];
                                  return stored["name"].toString() == meta.name && ! notesOf (stored).empty() &&
                                         notesOf (stored) == notesOf (*last.pattern) &&
                                         juce::String (last.pattern->notes.size()) + " notes" == meta.noteCount &&
                                         juce::exactlyEqual (last.pattern->lengthInBeats, (int) stored["bars"] * 4.0);
                              });

        if (follows)
            return testing::AssertionSuccess();

        return testing::AssertionFailure()
               << "the page shows \"" << meta.name << "\", " << meta.noteCount << "; the processor holds "
               << last.pattern->notes.size() << " notes and the document " << processor.getUiState();
    }

    /** Makes every random draw of the page come from a fixed sequence, so that a
        variation always differs from its pattern in the same way. The page reads
        Math.random each time the screen is drawn, so a menu choice (which draws it)
        follows, as a user would pick the part before pressing Generate. */
    void seedThePagesRandomAndChoosePart (const juce::String& part)
    {
        ASSERT_TRUE (
            run ("(function () { let a = 20250611;"
                 " Math.random = () => { a = (a + 0x6d2b79f5) | 0; let t = Math.imul(a ^ (a >>> 15), 1 | a);"
                 " t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t; return ((t ^ (t >>> 14)) >>> 0) / 4294967296; };"
                 " return true; })()"));
        enter ("part", part, "change");
        ASSERT_TRUE (waitFor ("document.getElementById('part').value === " + literal (part)));
    }

    /** Saves what the editor shows, once the roll has drawn, into build/test-artifacts/ for
        a person to look at. */
    void saveScreenshot (const juce::String& name)
    {
        // The roll draws on animation frames; two of them mean the new notes are on screen.
        ASSERT_TRUE (run ("window.__drawn = false; requestAnimationFrame(() => requestAnimationFrame(() => {"
                          " window.__drawn = true; })); true"));
        ASSERT_TRUE (waitFor ("window.__drawn === true"));

        // The page is drawn by the web view's helper process into a window of its own, which
        // a component snapshot of the editor does not contain; the X server's screen does.
        const auto bounds = onMessageThread ([this] { return window->getEditor().getScreenBounds(); });
        const auto file = buildFolder().getChildFile ("test-artifacts").getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.deleteFile());

        juce::ChildProcess grab;
        ASSERT_TRUE (
            grab.start (juce::StringArray { "import", "-window", "root", "-crop",
                                            juce::String (bounds.getWidth()) + "x" + juce::String (bounds.getHeight()) +
                                                "+" + juce::String (bounds.getX()) + "+" + juce::String (bounds.getY()),
                                            "+repage", file.getFullPathName() }));
        ASSERT_TRUE (grab.waitForProcessToFinish (20000));
        EXPECT_EQ (grab.getExitCode(), 0u) << grab.readAllProcessOutput();
        EXPECT_GT (file.getSize(), 0) << file.getFullPathName();
    }

    LumenoProcessor processor;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<PageDriver> page;
};

TEST_F (MainScreenOnScreen, GenerateReachesTheProcessorWithThePagesNotes)
{
    EXPECT_EQ (shown(), (Shown { enDash, "0 notes", enDash }));

    const auto name = press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());

    const auto [document, pattern] = held();
    EXPECT_EQ (document["v"], juce::var (1));
    EXPECT_TRUE (name.matchesWildcard ("A lead #???", false)) << name; // the default key and part
    EXPECT_EQ (document["pattern"]["bars"], juce::var (4));
    EXPECT_EQ (pattern->lengthInBeats, 16.0);
    EXPECT_EQ (shown().range, rangeOf (*pattern));
}

TEST_F (MainScreenOnScreen, ReopenedEditorShowsTheSamePatternAndKeepsTheDocument)
{
    const auto name = press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());

    const auto before = shown();
    const auto documentBefore = processor.getUiState();
    const auto patternBefore = processor.getPatternSnapshot();

    closeEditor();
    openEditor();

    ASSERT_TRUE (waitFor ("document.querySelector('.meta b').textContent === " + literal (name)));
    EXPECT_EQ (shown(), before);

    // The reopened page writes back what it read once it has read it; every save makes
    // a new pattern object, so a new one tells that this write has arrived.
    ASSERT_TRUE (PageDriver::poll (saveMargin, [&] { return processor.getPatternSnapshot() != patternBefore; }));
    EXPECT_EQ (processor.getUiState(), documentBefore);
}

TEST_F (MainScreenOnScreen, AChangeMadeJustBeforeTheEditorClosesIsKept)
{
    press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());

    // A variation, and the editor closed at once: well inside the 150 ms the page waits
    // before it saves, so only the save it makes as its editor closes keeps it.
    clickButton ("Variation");
    closeEditor();
    EXPECT_TRUE (
        PageDriver::poll (saveMargin, [&] { return held().document["pattern"]["name"].toString().endsWith (" v2"); }))
        << processor.getUiState();

    openEditor();
    EXPECT_TRUE (waitFor ("document.querySelector('.meta b').textContent.endsWith(' v2')"));
    EXPECT_TRUE (processorFollowsThePage());
}

/** Moves the X pointer to a screen point and clicks the first button there, as a user's
    mouse does; false when xdotool could not be run. */
bool clickOnScreen (juce::Point<int> point)
{
    juce::ChildProcess xdotool;
    const juce::StringArray command { "xdotool", "mousemove", "--sync", juce::String (point.x), juce::String (point.y),
                                      "click",   "1" };
    return xdotool.start (command) && xdotool.waitForProcessToFinish (10000) && xdotool.getExitCode() == 0;
}

/** The pitches of the note-ons the processor sends over beats [from, to) at 120 BPM. */
std::vector<int> notesPlayedBetween (LumenoProcessor& processor, double from, double to)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480; // a fiftieth of a beat at 120 BPM
    ScriptedPlayHead head;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::vector<int> pitches;
    for (auto beat = from; beat < to; beat += 0.02)
    {
        head.ppq = beat;
        midi.clear();
        processor.processBlock (buffer, midi);
        for (const auto metadata : midi)
            if ((metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] > 0)
                pitches.push_back (metadata.data[1]);
    }
    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return pitches;
}

TEST_F (MainScreenOnScreen, ANoteAddedWithTheRealPointerReachesTheProcessorAndPlays)
{
    press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());
    const auto before = held().document["pattern"];
    clickButton ("Edit notes");
    ASSERT_TRUE (waitFor ("document.querySelector('canvas.roll.editing') !== null"));

    // The roll's top row lies an octave above every note, so it is empty: the click goes
    // 2 px below the roll's top edge, a tenth of a beat into bar 2.
    const auto box = read ("(() => { const r = document.querySelector('canvas.roll').getBoundingClientRect();"
                           " return [r.left, r.top, r.width]; })()");
    ASSERT_EQ (box.size(), 3);
    const auto bars = (int) before["bars"];
    const auto beatWidth = ((double) box[2] - 40.0) / (bars * 4);
    const auto origin = onMessageThread ([this] { return window->getEditor().getWebView()->getScreenPosition(); });
    const juce::Point<int> target { origin.x + juce::roundToInt ((double) box[0] + 40.0 + 4.1 * beatWidth),
                                    origin.y + juce::roundToInt ((double) box[1] + 3.0) };
    ASSERT_TRUE (clickOnScreen (target)) << "xdotool failed";

    // The new note: on the grid at beat 4, in the top row or the scale tone under it.
    int highest = 0;
    for (const auto& [pitch, start, duration, velocity] : notesOf (before))
        highest = std::max (highest, pitch);
    const auto isTheNewNote = [&] (const NoteValues& note)
    { return std::get<0> (note) >= highest + 10 && juce::approximatelyEqual (std::get<1> (note), 4.0); };

    NoteValues added {};
    ASSERT_TRUE (PageDriver::poll (saveMargin,
                                   [&]
                                   {
                                       const auto notes = notesOf (held().document["pattern"]);
                                       const auto found = std::find_if (notes.begin(), notes.end(), isTheNewNote);
                                       if (found == notes.end())
                                           return false;
                                       added = *found;
                                       return true;
                                   }))
        << processor.getUiState();
    EXPECT_TRUE ((bool) held().document["pattern"]["edited"]);
    EXPECT_EQ (notesOf (held().document["pattern"]).size(), notesOf (before).size() + 1);
    ASSERT_TRUE (processorFollowsThePage());

    const auto played = notesPlayedBetween (processor, 3.9, 4.2);
    EXPECT_NE (std::find (played.begin(), played.end(), std::get<0> (added)), played.end())
        << "the processor did not play pitch " << std::get<0> (added) << " at beat 4";
}

/** The library folder of this test's HOME, worked out apart from the plug-in's own code:
    the session script gives the test a fresh HOME without user-dirs.dirs, so the music
    folder is ~/Music. */
juce::File libraryFolderOfThisHome()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        .getChildFile ("Music")
        .getChildFile ("Lumeno")
        .getChildFile ("Library");
}

/** The note-ons of a Standard MIDI File's every track, as pitches in the file's order. */
std::vector<int> noteOnPitchesOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    std::vector<int> pitches;
    if (! in.openedOk() || ! midi.readFrom (in))
        return pitches;

    for (auto track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* event : *midi.getTrack (track))
            if (event->message.isNoteOn())
                pitches.push_back (event->message.getNoteNumber());
    return pitches;
}

/** The Library drawer's rows that show an item of this name, counted by the page. */
juce::String libraryRowsNamed (const juce::String& name)
{
    return "[...document.querySelectorAll('[aria-label=\"Library items\"] *')].filter((e) => e.textContent === " +
           juce::JSON::toString (name) + ").length";
}

class LibraryOnScreen : public MainScreenOnScreen
{
protected:
    /** Saves the pattern on screen to the library through the drawer's form, as a user does. */
    void saveToLibrary (const juce::String& name, const juce::String& tags)
    {
        clickButton ("Save to library");
        ASSERT_TRUE (waitFor ("document.getElementById('lib-name') !== null"));
        enter ("lib-name", name, "input");
        enter ("lib-tags", tags, "input");
        clickButton ("4 stars");
        ASSERT_TRUE (run ("(function () { const f = document.querySelector('form[aria-label=\"Save to library\"]');"
                          " if (!f) return false; f.requestSubmit(); return true; })()"));
        ASSERT_TRUE (waitFor (libraryRowsNamed (name) + " === 1")) << name << " is not listed";
    }
};

TEST_F (LibraryOnScreen, APatternSavedIsOnDiskAsItemAndMidiFileAndLoadsBackFoundByItsTag)
{
    const auto folder = libraryFolderOfThisHome();
    ASSERT_FALSE (folder.exists()) << "the library folder is made by the first save, not before";

    press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());
    const auto pattern = held().document["pattern"];

    clickButton ("Library");
    saveToLibrary ("Night acid", "acid, dark");

    const auto item = folder.getChildFile ("Night acid.lumeno.json");
    const auto midi = folder.getChildFile ("Night acid.mid");
    ASSERT_TRUE (item.existsAsFile() && midi.existsAsFile())
        << "files in the library folder: " << folder.findChildFiles (juce::File::findFiles, false).size();

    const auto stored = juce::JSON::parse (item.loadFileAsString());
    EXPECT_EQ (stored["format"], juce::var (1));
    EXPECT_EQ (stored["kind"].toString(), "pattern");
    EXPECT_EQ (stored["name"].toString(), "Night acid");
    EXPECT_EQ (juce::JSON::toString (stored["tags"], true), R"(["acid", "dark"])");
    EXPECT_EQ (stored["rating"], juce::var (4));
    EXPECT_EQ (notesOf (stored["pattern"]), notesOf (pattern));

    // The .mid is the file Save writes: a note-on for every note of the pattern.
    std::vector<int> pitches;
    for (const auto& [pitch, start, duration, velocity] : notesOf (pattern))
        pitches.push_back (pitch);
    auto played = noteOnPitchesOf (midi);
    std::sort (played.begin(), played.end());
    std::sort (pitches.begin(), pitches.end());
    EXPECT_EQ (played, pitches);

    // Another idea saved beside it, and a third on screen; the search by tag finds the
    // first alone, and Load brings its notes back to the page and the processor.
    press ("Generate");
    saveToLibrary ("Day lead", "bright");
    press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());
    ASSERT_NE (notesOf (held().document["pattern"]), notesOf (pattern));

    enterInto ("document.querySelector('input[aria-label=\"Search\"]')", "dark", "input");
    ASSERT_TRUE (waitFor (libraryRowsNamed ("Day lead") + " === 0 && " + libraryRowsNamed ("Night acid") + " === 1"));
    clickButton ("Load");
    EXPECT_TRUE (
        PageDriver::poll (saveMargin, [&] { return notesOf (held().document["pattern"]) == notesOf (pattern); }))
        << processor.getUiState();
    EXPECT_TRUE (processorFollowsThePage());
    saveScreenshot ("editor-library-drawer.png");
}

TEST_F (MainScreenOnScreen, MidiOutSwitchReachesTheProcessor)
{
    const juce::String label = "document.querySelector('label[for=midiout]')";
    ASSERT_TRUE (run (label + ".textContent === 'MIDI out with DAW playback'"));
    EXPECT_TRUE (run ("document.getElementById('midiout').checked"));
    EXPECT_TRUE (processor.isMidiOutEnabled());

    ASSERT_TRUE (run (label + ".click(); true"));
    EXPECT_TRUE (PageDriver::poll (saveMargin, [this] { return ! processor.isMidiOutEnabled(); }));
    EXPECT_FALSE (run ("document.getElementById('midiout').checked"));
    EXPECT_EQ (held().document["midiOut"], juce::var (false));

    ASSERT_TRUE (run (label + ".click(); true"));
    EXPECT_TRUE (PageDriver::poll (saveMargin, [this] { return processor.isMidiOutEnabled(); }));
    EXPECT_EQ (held().document["midiOut"], juce::var (true));
}

TEST_F (MainScreenOnScreen, VariationReachesTheProcessorAndUndoBringsTheFirstPatternBack)
{
    seedThePagesRandomAndChoosePart ("acid");

    const auto first = press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());
    const auto firstNotes = notesOf (*processor.getPatternSnapshot());

    const auto variation = press ("Variation");
    EXPECT_EQ (variation, first + " v2");
    ASSERT_TRUE (processorFollowsThePage());
    EXPECT_NE (notesOf (*processor.getPatternSnapshot()), firstNotes);

    EXPECT_EQ (press ("Undo"), first);
    ASSERT_TRUE (processorFollowsThePage());
    EXPECT_EQ (notesOf (*processor.getPatternSnapshot()), firstNotes);
}

TEST_F (MainScreenOnScreen, SavesAScreenshotAfterGenerateForAPersonToLookAt)
{
    press ("Generate");
    ASSERT_TRUE (processorFollowsThePage());
    saveScreenshot ("editor-after-generate.png");
}

// JUCE 8.0.6's Linux web view counted a message's length in characters but sent UTF-8
// bytes, so any document holding a character beyond ASCII was cut and never reached the
// processor. third_party/patches/juce/02-web-view-utf8.patch mends it; this guards the patch.
TEST_F (MainScreenOnScreen, IdeaWithAnAccentReachesTheProcessor)
{
    enter ("engine", "key", "change");
    ASSERT_TRUE (waitFor ("!!document.getElementById('idea')"));

    const auto ideaIsStored = [this] (const juce::String& idea)
    { return PageDriver::poll (saveMargin, [&] { return held().document["settings"]["idea"] == juce::var (idea); }); };

    // The same field and road with ASCII alone, so that only the accent differs.
    enter ("idea", "Cafe techno at 5 am", "input");
    ASSERT_TRUE (ideaIsStored ("Cafe techno at 5 am")) << processor.getUiState();

    const auto accented = juce::String::fromUTF8 ("Caf\xc3\xa9 techno at 5 am");
    enter ("idea", accented, "input");
    EXPECT_TRUE (ideaIsStored (accented)) << processor.getUiState();
}
} // namespace
