#include "PageKeeper.h"

PageKeeper::~PageKeeper()
{
    stopTimer();
    keptPage.reset();
}

void PageKeeper::keep (std::unique_ptr<PageSession> page)
{
    keptPage = std::move (page);

    if (keptPage != nullptr)
        startTimer (gracePeriod);
    else
        stopTimer();
}

std::unique_ptr<PageSession> PageKeeper::take()
{
    stopTimer();
    return std::move (keptPage);
}

void PageKeeper::timerCallback()
{
    stopTimer();
    keptPage.reset();
}
