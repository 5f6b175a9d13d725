// Listing a library folder of 10,000 pattern items (64 to 256 notes each, laid out as
// the page writes them, about 5 to 20 KB a file), made once in a temporary folder:
//   cold, index on disk: the first list of a new process (a host just started), which
//                        reads the index and stats every file;
//   cold, no index:      the same without an index, which reads and parses every file
//                        and writes the index;
//   warm:                a list after a list in the same process, which only stats;
//   warm, page records:  the warm list with the records the native function hands the page.
// Goals: cold at most 300 ms, warm at most 50 ms. The files sit in the system's page
// cache after they are made, as they do on a machine that has listed them before; a
// folder on a cold disk adds the disk's own reading time.
#include "library/LibraryIndex.h"
#include "library/LibraryJson.h"
#include "library/LibraryStore.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int itemCount = 10000;

juce::var noteRecord (juce::Random& random, int index, int noteCount)
{
    auto note = juce::DynamicObject::Ptr (new juce::DynamicObject());
    note->setProperty ("p", 36 + random.nextInt (48));
    // Beats as the generators and the roll make them: sixteenths, triplets, swing.
    note->setProperty ("s", index * 16.0 / noteCount + (random.nextBool() ? 1.0 / 3.0 : 0.0));
    note->setProperty ("d", 0.25 * (1 + random.nextInt (4)));
    note->setProperty ("v", 60 + random.nextInt (60));
    return juce::var (note.get());
}

juce::String itemText (juce::Random& random, int index)
{
    const auto noteCount = 64 + random.nextInt (193);
    juce::Array<juce::var> notes;

    for (int i = 0; i < noteCount; ++i)
        notes.add (noteRecord (random, i, noteCount));

    auto pattern = juce::DynamicObject::Ptr (new juce::DynamicObject());
    pattern->setProperty ("name", "A acid #" + juce::String (index));
    pattern->setProperty ("bars", 4);
    pattern->setProperty ("root", index % 12);
    pattern->setProperty ("scale", "minor");
    pattern->setProperty ("part", "acid");
    pattern->setProperty ("notes", notes);
    pattern->setProperty ("seed", index);

    auto item = juce::DynamicObject::Ptr (new juce::DynamicObject());
    item->setProperty ("format", 1);
    item->setProperty ("kind", "pattern");
    item->setProperty ("name", "Acid " + juce::String (index));
    item->setProperty ("savedAt", "2026-12-18T10:00:00.000Z");
    item->setProperty ("tags", juce::Array<juce::var> { "acid", "peak time" });
    item->setProperty ("rating", index % 6);
    item->setProperty ("bpm", 138);
    item->setProperty ("swing", 0.1);
    item->setProperty ("shape", juce::var (new juce::DynamicObject()));
    item->setProperty ("pattern", juce::var (pattern.get()));
    return LibraryJson::write (juce::var (item.get())) + "\n";
}

/** The folder of items, made on first use and removed when the program ends. */
class ItemFolder
{
public:
    ItemFolder()
    {
        juce::Random random (1234);
        juce::int64 bytes = 0;
        const juce::MemoryBlock midi ("MThd\0\0\0\6\0\0\0\1\1\xe0", 14);

        for (int i = 0; i < itemCount; ++i)
        {
            const auto text = itemText (random, i);
            bytes += (juce::int64) text.getNumBytesAsUTF8();

            // Written directly: a library's files are as many as its saves made.
            folder.getChildFile ("Acid " + juce::String (i) + ".lumeno.json").replaceWithText (text);
            folder.getChildFile ("Acid " + juce::String (i) + ".mid").replaceWithData (midi.getData(), midi.getSize());
        }

        std::printf ("library folder: %d items, %.1f MB of item files\n", itemCount, (double) bytes / 1e6);
    }

    ~ItemFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("lumeno-library-benchmark");
    juce::File indexFile() const { return folder.getChildFile (LibraryIndex::indexFileName); }

private:
    bool made = folder.createDirectory();
};

ItemFolder& items()
{
    static ItemFolder folder;
    return folder;
}

void checkListing (benchmark::State& state, const LibraryIndex::Listing& listing)
{
    if (listing.entries.size() != (size_t) itemCount || listing.error.isNotEmpty())
        state.SkipWithError ("the list did not give every item");
}

void coldWithIndex (benchmark::State& state)
{
    auto& index = LibraryIndex::shared();
    index.list (items().folder);

    for (auto _ : state)
    {
        state.PauseTiming();
        index.forgetReadEntries();
        state.ResumeTiming();
        checkListing (state, index.list (items().folder));
    }
}

void coldWithoutIndex (benchmark::State& state)
{
    auto& index = LibraryIndex::shared();

    for (auto _ : state)
    {
        state.PauseTiming();
        index.forgetReadEntries();
        items().indexFile().deleteFile();
        state.ResumeTiming();
        checkListing (state, index.list (items().folder));
    }
}

void warm (benchmark::State& state)
{
    auto& index = LibraryIndex::shared();
    index.list (items().folder);

    for (auto _ : state)
        checkListing (state, index.list (items().folder));
}

void warmAsPageRecords (benchmark::State& state)
{
    auto& index = LibraryIndex::shared();
    index.list (items().folder);

    for (auto _ : state)
    {
        const auto listing = index.list (items().folder);
        juce::Array<juce::var> records;

        for (const auto& entry : listing.entries)
            records.add (entry.toVar());

        benchmark::DoNotOptimize (records.size());
    }
}
} // namespace

BENCHMARK (coldWithIndex)->Name ("library list, cold, index on disk")->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (coldWithoutIndex)->Name ("library list, cold, no index")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (warm)->Name ("library list, warm")->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (warmAsPageRecords)
    ->Name ("library list, warm, with the page's records")
    ->Unit (benchmark::kMillisecond)
    ->Iterations (20);

BENCHMARK_MAIN();
