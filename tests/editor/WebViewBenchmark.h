#pragma once

/** Prints the bridge's round-trip times and the page's start-up time, measured in the
    real web view; returns 0 when every measurement could be taken. Test thread. */
int runWebViewBenchmarks();
