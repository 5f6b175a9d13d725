#include "LibraryTestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace
{
constexpr int savesPerWriter = 25;

class LibraryFaults : public testing::Test
{
protected:
    TemporaryLibraryHome home;
    const juce::File& folder = home.library;

    /** Saves "Same" again and again, each item named after its writer and number; the
        MIDI bytes name the item as well. */
    static juce::String saveManyTimes (const juce::File& folder, const juce::String& writer)
    {
        for (int i = 0; i < savesPerWriter; ++i)
        {
            const auto name = writer + " #" + juce::String (i);
            const auto saved = LibraryStore::save (folder, patternItemText (name), midiBytesFor (name), "Same");

            if (saved.error.isNotEmpty())
                return saved.error;
        }

        return {};
    }

    /** Every writer's every item is listed once under its own number, with its own MIDI bytes. */
    void expectEveryItemOnce (int writers)
    {
        LibraryIndex::shared().forgetReadEntries();
        const auto listing = LibraryIndex::shared().list (folder);
        ASSERT_EQ (listing.error, "");
        ASSERT_EQ ((int) listing.entries.size(), writers * savesPerWriter);

        std::set<juce::String> ids, names;

        for (const auto& entry : listing.entries)
        {
            EXPECT_EQ (entry.state, LibraryEntry::State::ok) << entry.id;
            ids.insert (entry.id);
            names.insert (entry.name);
            EXPECT_EQ (LibraryStore::read (folder, entry.id).midiBytes, midiBytesFor (entry.name)) << entry.id;
        }

        EXPECT_EQ ((int) names.size(), writers * savesPerWriter);
        EXPECT_TRUE (ids.count ("Same") == 1);

        for (int number = 2; number <= writers * savesPerWriter; ++number)
            EXPECT_TRUE (ids.count ("Same" + juce::String (number)) == 1) << number;

        // No temp file is left behind by a save that ended.
        for (const auto& name : namesIn (folder))
            EXPECT_TRUE (! name.startsWith (".") || name == LibraryIndex::indexFileName) << name;
    }
};

TEST_F (LibraryFaults, WritersInTwoThreadsSavingOneNameLoseNoItem)
{
    std::vector<std::thread> writers;
    juce::String errors[4];

    for (int i = 0; i < 4; ++i)
        writers.emplace_back ([this, i, &errors] { errors[i] = saveManyTimes (folder, "thread " + juce::String (i)); });

    for (auto& writer : writers)
        writer.join();

    for (const auto& error : errors)
        EXPECT_EQ (error, "");

    expectEveryItemOnce (4);
}

TEST_F (LibraryFaults, WritersInTwoProcessesSavingOneNameLoseNoItem)
{
    // Both children start saving at once, so that their saves interleave.
    int gate[2] = {};
    ASSERT_EQ (::pipe (gate), 0);
    std::vector<pid_t> children;

    for (int i = 0; i < 2; ++i)
    {
        const auto pid = ::fork();

        if (pid == 0)
        {
            ::close (gate[1]);
            char go = 0;
            [[maybe_unused]] const auto got = ::read (gate[0], &go, 1);
            ::_exit (saveManyTimes (folder, "process " + juce::String (i)).isEmpty() ? 0 : 1);
        }

        children.push_back (pid);
    }

    ::close (gate[0]);
    ::close (gate[1]);

    for (const auto pid : children)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    expectEveryItemOnce (2);
}

// A host that crashes (or a power cut) between the item's two names: the JSON is in
// place, whole; its MIDI is not. The list shows a readable item and no temp file.
TEST_F (LibraryFaults, ASaveKilledBetweenItsFilesLeavesAReadableItem)
{
    const auto outcome = runInChild (
        [this]
        {
            LibraryStore::SaveHooks hooks;
            hooks.betweenFiles = [] { ::raise (SIGKILL); };
            return LibraryStore::save (folder, patternItemText ("Crash"), midiBytesFor ("Crash"), "Crash", hooks).error;
        });
    ASSERT_TRUE (WIFSIGNALED (outcome.status) && WTERMSIG (outcome.status) == SIGKILL);

    auto temps = 0;
    for (const auto& name : namesIn (folder))
        temps += name.startsWith (".Crash.") && name.endsWith (".tmp") ? 1 : 0;
    EXPECT_EQ (temps, 2);

    const auto listing = LibraryIndex::shared().list (folder);
    ASSERT_EQ (listing.entries.size(), 1u);
    EXPECT_EQ (listing.entries[0].id, "Crash");
    EXPECT_EQ (listing.entries[0].state, LibraryEntry::State::ok);
    EXPECT_EQ (listing.entries[0].name, "Crash");
    const auto read = LibraryStore::read (folder, "Crash");
    EXPECT_EQ (read.itemText, patternItemText ("Crash"));
    EXPECT_TRUE (read.midiBytes.isEmpty());

    // The next save takes the next number, and removes the temp files once they are
    // older than any write in progress could be; a day-old one is, a fresh one is not.
    juce::StringArray left;
    for (const auto& name : namesIn (folder))
        if (name.endsWith (".tmp"))
            left.add (name);
    ASSERT_EQ (left.size(), 2);
    ASSERT_TRUE (folder.getChildFile (left[0]).setLastModificationTime (juce::Time::getCurrentTime() -
                                                                        juce::RelativeTime::days (2)));

    EXPECT_EQ (LibraryStore::save (folder, patternItemText ("Again"), midiBytesFor ("Again"), "Crash").id, "Crash2");
    EXPECT_FALSE (folder.getChildFile (left[0]).exists());
    EXPECT_TRUE (folder.getChildFile (left[1]).exists());
}

/** Runs a library call as a user who may not write the root-owned folder; without root
    the folder is made read-only instead. */
template <typename Call>
juce::String asUserWhoCannotWrite (const juce::File& folder, Call call)
{
    if (::geteuid() != 0)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
        const auto said = call();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        return said;
    }

    const auto outcome = runInChild (
        [&]
        {
            constexpr uid_t nobody = 65534;
            if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
                return juce::String ("could not become nobody");
            return call();
        });
    EXPECT_TRUE (WIFEXITED (outcome.status));
    return outcome.output;
}

TEST_F (LibraryFaults, AReadOnlyFolderSaysSoAndIsLeftAsItWas)
{
    ASSERT_EQ (LibraryStore::save (folder, patternItemText ("Kept"), midiBytesFor ("Kept"), "Kept").error, "");
    LibraryIndex::shared().list (folder);
    const auto before = treeOf (home.folder);

    EXPECT_EQ (asUserWhoCannotWrite (
                   folder, [&]
                   { return LibraryStore::save (folder, patternItemText ("New"), midiBytesFor ("New"), "New").error; }),
               "The library folder is read-only, so nothing was saved: " + folder.getFullPathName());
    EXPECT_EQ (
        asUserWhoCannotWrite (folder, [&]
                              { return LibraryStore::update (folder, "Kept", juce::JSON::parse ("{\"rating\": 5}")); }),
        "The library folder is read-only, so the item was left as it was: " + folder.getFullPathName());

    EXPECT_EQ (treeOf (home.folder), before);
}

TEST_F (LibraryFaults, AFolderThatCannotBeCreatedSaysTheFolderIsReadOnly)
{
    const auto lumeno = folder.getParentDirectory();
    ASSERT_TRUE (lumeno.createDirectory());
    const auto before = treeOf (home.folder);

    EXPECT_EQ (asUserWhoCannotWrite (
                   lumeno, [&]
                   { return LibraryStore::save (folder, patternItemText ("New"), midiBytesFor ("New"), "New").error; }),
               "The library folder is read-only, so nothing was saved: " + folder.getFullPathName());
    EXPECT_EQ (treeOf (home.folder), before);
}

/** Runs a library call in a process whose files may grow to `limit` bytes only, as on a
    full disk: a write past it fails with EFBIG (its signal ignored). */
template <typename Call>
juce::String withFilesLimitedTo (rlim_t limit, Call call)
{
    const auto outcome = runInChild (
        [&]
        {
            ::signal (SIGXFSZ, SIG_IGN);
            const rlimit fileSize { limit, limit };
            ::setrlimit (RLIMIT_FSIZE, &fileSize);
            return call();
        });
    EXPECT_TRUE (WIFEXITED (outcome.status));
    return outcome.output;
}

TEST_F (LibraryFaults, AFullDiskSaysSoAndLeavesTheFolderAsItWas)
{
    ASSERT_EQ (LibraryStore::save (folder, patternItemText ("Kept"), midiBytesFor ("Kept"), "Kept").error, "");
    LibraryIndex::shared().list (folder);
    const auto before = treeOf (home.folder);

    // The limit stops the JSON, then only the MIDI file, which is larger than the JSON.
    const auto item = patternItemText ("New");
    juce::MemoryBlock largeMidi (item.getNumBytesAsUTF8() * 2, true);
    largeMidi.copyFrom ("MThd", 0, 4);

    for (const auto limit : { (rlim_t) 10, (rlim_t) item.getNumBytesAsUTF8() + 1 })
        EXPECT_EQ (
            withFilesLimitedTo (limit, [&] { return LibraryStore::save (folder, item, largeMidi, "New").error; }),
            "The disk is full, so nothing was saved to the library.")
            << limit;

    EXPECT_EQ (withFilesLimitedTo (
                   10, [&] { return LibraryStore::update (folder, "Kept", juce::JSON::parse ("{\"rating\": 5}")); }),
               "The disk is full, so the item was left as it was.");

    EXPECT_EQ (treeOf (home.folder), before);
}
} // namespace
