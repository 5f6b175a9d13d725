#pragma once

#include <JuceHeader.h>

#include <cmath>

/** The numbers playback takes from the host, made safe to compute with. */
namespace BeatMath
{
// Host positions beyond this are treated as unknown: the pass numbers of the loop
// must fit a 64-bit integer, and no real session gets anywhere near it.
constexpr double largestUsableBeat = 1.0e15;

// Tempos above this are a host's garbage, not music: at 1e9 BPM one block spans
// millions of loop passes, which would keep the audio thread busy for ages.
constexpr double fastestUsableBpm = 1000.0;

/** The host's tempo as playback uses it: 0 ("no tempo") when it is not finite or absurd. */
inline double usableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm <= fastestUsableBpm ? bpm : 0.0; }

/** std::floor as an integer, for values well inside the range of one: the build's
    baseline instruction set has no rounding instruction, so std::floor is a call. */
inline juce::int64 floorOf (double value) noexcept
{
    const auto truncated = (juce::int64) value;
    return (double) truncated > value ? truncated - 1 : truncated;
}
} // namespace BeatMath
