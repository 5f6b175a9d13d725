#include "ScreenPixels.h"

// Kept apart from the tests: Xlib's macros (None, Bool, Status) clash with C++ code.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>

std::vector<std::uint32_t> readScreenPixels (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;

    // A connection of its own: the plug-in's windows belong to other clients, and only
    // the root window's image shows what they drew.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr || width <= 0 || height <= 0)
    {
        if (display != nullptr)
            XCloseDisplay (display);

        return pixels;
    }

    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width,
                                 (unsigned int) height, AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t) width * (size_t) height);

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back ((std::uint32_t) XGetPixel (image, column, row) & 0xffffffu);

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}

bool showsDrawnContent (int x, int y, int width, int height)
{
    const auto pixels = readScreenPixels (x, y, width, height);

    std::map<std::uint32_t, size_t> counts;
    for (const auto pixel : pixels)
        ++counts[pixel];

    size_t mostCommon = 0;
    for (const auto& [colour, count] : counts)
        mostCommon = std::max (mostCommon, count);

    return ! pixels.empty() && (pixels.size() - mostCommon) * 100 >= pixels.size();
}
