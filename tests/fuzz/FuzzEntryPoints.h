#pragma once

#include <cstddef>
#include <cstdint>

// The functions libFuzzer calls, which each fuzzer program defines: the second for
// every input, the first (when a program needs it) once before any input.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
