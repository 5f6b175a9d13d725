#pragma once

#include "PageSession.h"
#include "SpareWebViewHelper.h"

#include <optional>

/**
    Keeps the page of a closed editor, with its web view and WebKit processes, for a
    grace period, so that reopening the editor shows the page at once: producers open
    and close plug-in windows all the time, and starting WebKit again takes most of a
    second. One processor owns one keeper; the kept page goes when the period ends or
    with the keeper. A plug-in's keeper also holds the spare helper process that its
    first page, and any page not kept, starts from.

    Message thread only.
*/
class PageKeeper : private juce::Timer
{
public:
    /** How long a closed editor's page is kept, unless the keeper is told otherwise. */
    static constexpr int defaultGracePeriodMs = 30000;

    /** A keeper that keeps a page for `gracePeriodMs`, and a spare helper while a
        plug-in host (not the standalone app, nor a bare processor) runs `processor`.
        Any thread. */
    explicit PageKeeper (const juce::AudioProcessor& processor, int gracePeriodMs = defaultGracePeriodMs);

    /** Releases a page still kept. Message thread. */
    ~PageKeeper() override;

    /** Keeps the page for the grace period, releasing one kept before. Message thread. */
    void keep (std::unique_ptr<PageSession> page);

    /** The kept page, or nullptr when none is kept; the keeper no longer holds it.
        Message thread. */
    std::unique_ptr<PageSession> take();

    /** True while a page is kept. Message thread. */
    bool isKeeping() const noexcept { return keptPage != nullptr; }

    /** Tells the keeper that an editor started a page, which took the spare helper if
        one was ready: the next spare starts soon. Message thread. */
    void pageStarted();

private:
    void timerCallback() override;

    const int gracePeriod;
    std::unique_ptr<PageSession> keptPage;
    std::optional<juce::SharedResourcePointer<SpareWebViewHelper>> spareHelper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageKeeper)
};
