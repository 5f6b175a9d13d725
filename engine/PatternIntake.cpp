#include "LumenoProcessor.h"

#include <algorithm>
#include <numeric>

namespace
{
std::vector<PatternNote> readNotes (const juce::var& notesValue)
{
    std::vector<PatternNote> notes;
    const auto* list = notesValue.getArray();

    if (list == nullptr)
        return notes;

    notes.reserve ((size_t) list->size());

    // Elements are taken as they are: a missing member, or an element that is not
    // an object, reads as 0. Playback clamps pitch and velocity later.
    for (const auto& element : *list)
        notes.push_back ({ (int) element["p"], (double) element["s"], (double) element["d"], (int) element["v"] });

    return notes;
}

std::vector<int> orderedIndices (size_t count, const std::function<double (int)>& key)
{
    std::vector<int> order (count);
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&key] (int a, int b) { return key (a) < key (b); });
    return order;
}

std::shared_ptr<const LumenoProcessor::Pattern> makePattern (std::vector<PatternNote> notes, double lengthInBeats)
{
    auto pattern = std::make_shared<LumenoProcessor::Pattern>();
    pattern->notes = std::move (notes);
    pattern->lengthInBeats = lengthInBeats;

    const auto& built = *pattern;
    pattern->startOrder =
        orderedIndices (built.notes.size(), [&built] (int i) { return built.notes[(size_t) i].startBeat; });
    pattern->endOrder =
        orderedIndices (built.notes.size(), [&built] (int i) { return built.endInPass (built.notes[(size_t) i]); });
    return pattern;
}
} // namespace

void LumenoProcessor::setUiState (const juce::String& text)
{
    {
        const juce::ScopedLock lock (uiStateLock);
        uiState = text;
    }

    const auto document = juce::JSON::parse (text);
    const auto* documentObject = document.getDynamicObject();
    const auto midiOut = documentObject != nullptr && documentObject->hasProperty ("midiOut")
                             ? (bool) documentObject->getProperty ("midiOut")
                             : true;
    midiOutEnabled.store (midiOut);

    const auto patternValue = document["pattern"];
    const auto bars = (int) patternValue["bars"];
    auto next = makePattern (readNotes (patternValue["notes"]), bars > 0 ? bars * 4.0 : 16.0);

    {
        const juce::SpinLock::ScopedLockType lock (patternLock);
        std::swap (currentPattern, next);
    }

    patternChanged.store (true);
    retire (std::move (next));
}

void LumenoProcessor::retire (std::shared_ptr<const Pattern> pattern)
{
    const juce::ScopedLock lock (retiredLock);

    // A retired pattern is never handed out again, so once this list holds its only
    // reference nobody can take a new one: freeing it here is safe.
    std::erase_if (retiredPatterns, [] (const auto& retired) { return retired.use_count() == 1; });
    retiredPatterns.push_back (std::move (pattern));
}

juce::String LumenoProcessor::getUiState() const
{
    const juce::ScopedLock lock (uiStateLock);
    return uiState;
}

std::shared_ptr<const LumenoProcessor::Pattern> LumenoProcessor::getPatternSnapshot() const
{
    const juce::SpinLock::ScopedLockType lock (patternLock);
    return currentPattern;
}
