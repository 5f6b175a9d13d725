#pragma once

#include "NativeFunctions.h"

/**
    The pattern library's native functions, appended to the table in this order:
    "libraryList", "libraryRead", "librarySave", "libraryUpdate", "libraryDelete",
    "libraryReveal", "libraryDrag". They act on getLibraryFolder(). Ids the page sends must be
    texts and are checked by isValidLibraryId before any disk access. Every result is a record (or a
    bool for reveal and drag); none throws. libraryList scans on a thread of its own and
    answers on the message thread while the page lives; the others touch one item and
    answer at once. Message thread.
*/
void addLibraryNativeFunctions (std::vector<NativeFunctionRow>& table, PageSession& page);

/** Waits until no library list runs any more, at most `timeoutMs`, and joins their
    threads. The last processor calls it before the plug-in's code may be unloaded; a
    list's answer still reaches only a living page. True when none is left running.
    Any thread but a list's own. */
bool finishLibraryLists (int timeoutMs);
