/*
 * Holds at most one closed page on a countdown: keep starts it, and take, the timer or destruction
 * ends it, whichever comes first.
 */
#include "PageKeeper.h"

namespace
{
bool runsInPluginHost (const juce::AudioProcessor& processor)
{
    using Type = juce::AudioProcessor::WrapperType;
    return processor.wrapperType != Type::wrapperType_Undefined &&
           processor.wrapperType != Type::wrapperType_Standalone;
}
} // namespace

PageKeeper::PageKeeper (const juce::AudioProcessor& processor, int gracePeriodMs) : gracePeriod (gracePeriodMs)
{
    if (runsInPluginHost (processor))
        spareHelper.emplace();
}

PageKeeper::~PageKeeper()
{
    stopTimer();
    keptPage.reset();
}

void PageKeeper::keep (std::unique_ptr<PageSession> page)
{
    keptPage = std::move (page);

    // Starting a running timer restarts it, so a newly kept page gets the full period.
    if (keptPage != nullptr)
        startTimer (gracePeriod);
    else
        stopTimer();
}

void PageKeeper::pageStarted()
{
    if (spareHelper.has_value())
        (*spareHelper)->startNextSoon();
}

std::unique_ptr<PageSession> PageKeeper::take()
{
    stopTimer();
    return std::move (keptPage);
}

void PageKeeper::timerCallback()
{
    // The framework's timer repeats until it is stopped.
    stopTimer();
    keptPage.reset();
}
