#pragma once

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
    int lowest() const noexcept
    {
        if (total == 0)
            return -1;

        for (int pitch = 0; pitch < 128; ++pitch)
            if (perPitch[(size_t) pitch] > 0)
                return pitch;

        return -1;
    }

private:
    std::array<std::array<bool, 128>, 16> keys {};
    std::array<std::uint8_t, 128> perPitch {}; // channels holding each pitch, at most 16
    int total = 0;
};
