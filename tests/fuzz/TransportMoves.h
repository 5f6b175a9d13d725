#pragma once

#include "FuzzHost.h"

#include <fuzzer/FuzzedDataProvider.h>

/** A sample rate: mostly one that hosts use, sometimes any from 1 kHz to 384 kHz. */
double pickSampleRate (FuzzedDataProvider& input);

/** A block size from 0 to FuzzHost::maxBlockSize, mostly a power of two. */
int pickBlockSize (FuzzedDataProvider& input);

/**
    What a host may do to its transport between two blocks, picked by the input: mostly
    nothing (the play head moves on by itself), else a jump of the position, a tempo
    change, start or stop, a position or tempo that is missing, absurd or not a number,
    no position at all, or a new rate through prepareToPlay. Returns true when the
    input asks for something else instead: a new document from the page.
*/
bool moveTransport (FuzzedDataProvider& input, FuzzHost& host);
