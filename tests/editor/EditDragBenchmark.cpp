/*
 * Measures how long the page takes to redraw its note roll while a note is dragged.
 * measureEditDrag() loads a large document into a processor and opens an editor window on it; a
 * script in the page then sends the pointer events itself and leaves its times in a global that
 * this side polls for. Processor and window are created and destroyed on the message thread, the
 * window first, since it refers to the processor. The times are in milliseconds, as
 * performance.now() counts them.
 */
#include "EditDragBenchmark.h"

#include "WebViewHarness.h"

namespace
{
using namespace std::chrono_literals;

constexpr int layers = 6;
// 256 notes of a quarter beat fill 64 beats, which is 16 bars of four. The drag script has the 64
// written into its beat width, so a change of length has to be made there too.
constexpr int notesPerLayer = 256;
constexpr int bars = 16;

/** Six layers of 256 sixteenths over 16 bars in Edit mode; layer i runs over pitches
    48 + 4i to 71 + 4i, so every layer's notes together span 48 to 91. */
juce::String sixLayerDocument()
{
    juce::String layerList;
    for (int i = 0; i < layers; ++i)
    {
        juce::String notes;
        // 5 and 24 share no factor, so 24 notes in a row use each pitch of the layer's range once:
        // 48, 53, 58, 63, 68, then 49 for layer 0.
        for (int n = 0; n < notesPerLayer; ++n)
            notes << (n == 0 ? "" : ",") << "{\"p\":" << (48 + 4 * i + (n * 5) % 24) << ",\"s\":" << (n * 0.25)
                  << ",\"d\":0.25,\"v\":100}";

        // The raw string ends at the bracket and quote after "#", so the names read "A arp #100"
        // to "A arp #105" without a bracket.
        layerList << (i == 0 ? "" : ",") << R"({"pattern":{"name":"A arp #)" << (100 + i) << R"(","bars":)" << bars
                  << R"(,"root":9,"scale":"minor","part":"arp","notes":[)" << notes << R"(]},"channel":)" << (i + 1)
                  << R"(,"muted":false,"solo":false})";
    }

    return R"({"v":1,"settings":{"part":"arp","bars":)" + juce::String (bars) +
           R"(,"rollMode":"edit"},"midiOut":true,"stack":{"layers":[)" + layerList +
           R"(],"selected":0,"progression":[0,5,2,6]}})";
}

// Runs in the page: times each pointer move from its dispatch to the roll's last
// selection outline, and leaves the times as JSON in window.__editDrag.
const auto dragScript = R"((() => {
  window.__editDrag = null;
  const proto = CanvasRenderingContext2D.prototype;
  if (!window.__lastDrawPatched) {
    const strokeRect = proto.strokeRect;
    proto.strokeRect = function (x, y, w, h) { strokeRect.call(this, x, y, w, h); window.__lastDraw = performance.now(); };
    window.__lastDrawPatched = true;
  }
  const canvas = document.querySelector('canvas.roll.editing');
  const box = canvas.getBoundingClientRect();
  const rowHeight = box.height / (103 - 36 + 1);
  const beatWidth = (box.width - 40) / 64;
  const at = (beat, pitch) => ({ clientX: box.left + 40 + beat * beatWidth,
    clientY: box.top + (103 - pitch + 0.5) * rowHeight, bubbles: true, pointerId: 1, button: 0, buttons: 1 });
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  (async () => {
    canvas.dispatchEvent(new PointerEvent('pointerdown', at(0.1, 48)));
    const times = [];
    for (let i = 1; i <= 120; i++) {
      await frame();
      window.__lastDraw = 0;
      const start = performance.now();
      canvas.dispatchEvent(new PointerEvent('pointermove', at(0.1 + (i % 16) * 0.25, 48 + (i % 5))));
      await frame();
      if (window.__lastDraw !== 0) times.push(window.__lastDraw - start);
    }
    canvas.dispatchEvent(new PointerEvent('pointerup', at(0.1, 48)));
    window.__editDrag = JSON.stringify(times);
  })();
  return true;
})())";

/** The drag's times in an editor of `processor`, empty when the page never got ready. */
std::vector<double> timeDragIn (LumenoProcessor& processor)
{
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
    PageDriver page (window->getEditor());

    std::vector<double> times;
    const auto ready =
        page.waitForPage() &&
        PageDriver::poll (10s,
                          [&] { return (bool) page.evaluate ("!!document.querySelector('canvas.roll.editing')"); });

    // One round to warm up, one measured.
    for (int round = 0; ready && round < 2; ++round)
    {
        // Returns at once, while the drag goes on over many frames. The script first sets the
        // global to null, so the poll below can't take the previous round's times for new ones.
        page.evaluate (dragScript);
        if (! PageDriver::poll (60s, [&] { return page.evaluate ("window.__editDrag !== null") == juce::var (true); }))
            break;

        // Drops the warm-up times. A move that drew no outline by the next frame isn't recorded,
        // so a round gives at most 120 times.
        times.clear();
        const auto measured = juce::JSON::parse (page.evaluate ("window.__editDrag").toString());
        if (const auto* list = measured.getArray())
            for (const auto& value : *list)
                times.push_back ((double) value);
    }

    // Resetting here leaves the pointer empty, so the end of this function has no window left to
    // destroy on the calling thread.
    onMessageThread ([&window] { window.reset(); });
    return times;
}
} // namespace

std::vector<double> measureEditDrag()
{
    auto processor = onMessageThread ([] { return std::make_unique<LumenoProcessor>(); });
    processor->setUiState (sixLayerDocument());
    const auto times = timeDragIn (*processor);
    onMessageThread ([&processor] { processor.reset(); });
    return times;
}
