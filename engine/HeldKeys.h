#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

/**
    The input keys held now, per channel and pitch, in fixed storage: the audio thread
    keeps it without allocating. A key pressed again on the same channel before its
    release counts once.
*/
class HeldKeys
{
public:
    /** Returns false when the key was held already. */
    bool press (int channelIndex, int pitch) noexcept
    {
        auto& held = keys[(size_t) channelIndex][(size_t) pitch];

        if (held)
            return false;

        held = true;
        ++perPitch[(size_t) pitch];
        ++total;
        lowestHeld = total == 1 ? pitch : std::min (lowestHeld, pitch);
        return true;
    }

    /** Returns false when the key was not held. */
    bool release (int channelIndex, int pitch) noexcept
    {
        auto& held = keys[(size_t) channelIndex][(size_t) pitch];

        if (! held)
            return false;

        held = false;
        --perPitch[(size_t) pitch];
        --total;

        // Only the release of the lowest key's last holder moves the lowest, upwards.
        while (total > 0 && perPitch[(size_t) lowestHeld] == 0)
            ++lowestHeld;

        return true;
    }

    void clear() noexcept
    {
        for (auto& channel : keys)
            channel.fill (false);

        perPitch.fill (0);
        total = 0;
    }

    int count() const noexcept { return total; }

    /** The lowest pitch held on any channel, or -1 when none is. */
    int lowest() const noexcept { return total > 0 ? lowestHeld : -1; }

private:
    std::array<std::array<bool, 128>, 16> keys {};
    std::array<std::uint8_t, 128> perPitch {}; // channels holding each pitch, at most 16
    int total = 0;
    int lowestHeld = 0; // meaningful while total > 0
};
