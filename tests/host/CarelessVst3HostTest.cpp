// A careless VST3 host, written against the SDK's interfaces because JUCE's hosting
// cannot be careless in this way: it lets go of the plug-in (terminates and releases
// its component and controller) while the plug-in's view is still attached, closing
// the view only later, as a host does that forgets its editor window when a track is
// deleted.
#include "HostHarness.h"
#include "ScreenPixels.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wzero-as-null-pointer-constant",
                                     "-Wextra-semi", "-Wunused-parameter")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace host
{
namespace
{
using namespace Steinberg;

/** The plug-in's window frame and the host's run loop, which JUCE plug-ins on Linux use
    to get their events and timers called on the host's message thread. */
class HostFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *object = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            *object = static_cast<Linux::IRunLoop*> (this);
        else
            return (*object = nullptr, kNoInterface);

        addRef();
        return kResultOk;
    }

    // The test owns the frame; the plug-in's references only count.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        return view != nullptr && size != nullptr ? view->onSize (size) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        auto& list = handlers[fd];
        if (list.empty())
            juce::LinuxEventLoop::registerFdCallback (fd,
                                                      [this] (int ready)
                                                      {
                                                          for (auto* each : handlers[ready])
                                                              each->onFDIsSet (ready);
                                                      });

        list.push_back (handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto entry = handlers.begin(); entry != handlers.end();)
        {
            std::erase (entry->second, handler);

            if (entry->second.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback (entry->first);
                entry = handlers.erase (entry);
            }
            else
            {
                ++entry;
            }
        }

        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        timers.push_back (std::make_unique<TimerCaller> (handler, (int) milliseconds));
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        std::erase_if (timers, [handler] (const auto& timer) { return timer->handler == handler; });
        return kResultTrue;
    }

    /** References the plug-in still holds. */
    uint32 referencesHeld() const { return references.load(); }

private:
    struct TimerCaller final : juce::Timer
    {
        TimerCaller (Linux::ITimerHandler* timerHandler, int milliseconds) : handler (timerHandler)
        {
            startTimer (milliseconds);
        }

        ~TimerCaller() override { stopTimer(); }
        void timerCallback() override { handler->onTimer(); }

        Linux::ITimerHandler* handler;
    };

    std::atomic<uint32> references { 0 };
    std::map<int, std::vector<Linux::IEventHandler*>> handlers;
    std::vector<std::unique_ptr<TimerCaller>> timers;
};

/** The bundle's binary, opened and entered as a VST3 host on Linux does. */
class Vst3Module
{
public:
    Vst3Module()
    {
        const auto binaries = juce::File (LUMENO_VST3_BUNDLE)
                                  .getChildFile ("Contents")
                                  .findChildFiles (juce::File::findFiles, true, "*.so");

        if (binaries.isEmpty() || ! library.open (binaries[0].getFullPathName()))
            return;

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*) ();
        const auto entry = reinterpret_cast<Entry> (library.getFunction ("ModuleEntry"));
        const auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));

        entered = entry != nullptr && entry (library.getNativeHandle());
        factory = entered && getFactory != nullptr ? getFactory() : nullptr;
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();

        using Exit = bool (*)();
        if (const auto exit = reinterpret_cast<Exit> (library.getFunction ("ModuleExit")); entered && exit != nullptr)
            exit();
    }

    /** Creates an object of the factory's first class of `category`, as `Interface`. */
    template <typename Interface>
    Interface* createOfCategory (const char* category)
    {
        for (int32 index = 0; factory != nullptr && index < factory->countClasses(); ++index)
        {
            PClassInfo info;
            if (factory->getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, category) == 0)
                return createOfClass<Interface> (info.cid);
        }

        return nullptr;
    }

    /** Creates an object of a class, as `Interface`. */
    template <typename Interface>
    Interface* createOfClass (const TUID cid)
    {
        void* object = nullptr;
        return factory->createInstance (cid, Interface::iid, &object) == kResultOk ? static_cast<Interface*> (object)
                                                                                   : nullptr;
    }

private:
    juce::DynamicLibrary library;
    bool entered = false;
    IPluginFactory* factory = nullptr;
};

template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (Interface::iid, &result) == kResultOk
               ? static_cast<Interface*> (result)
               : nullptr;
}

TEST (CarelessVst3Host, ClosesTheViewAfterLettingGoOfThePlugin)
{
    Vst3Module module;
    auto* component = module.createOfCategory<Vst::IComponent> (kVstAudioEffectClass);
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    TUID controllerId;
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    auto* controller = module.createOfClass<Vst::IEditController> (controllerId);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    auto* componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    auto* controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
    ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    auto* view = controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);

    HostFrame frame;
    juce::Component window;
    window.setBounds (40, 40, 820, 560);
    window.addToDesktop (0);
    window.setVisible (true);
    runMessageLoop (100);

    view->setFrame (&frame);
    ASSERT_EQ (view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);

    auto shown = false;
    for (int waited = 0; waited < 30000 && ! shown; waited += 250)
    {
        runMessageLoop (250);
        shown = showsDrawnContent (40, 40, 820, 560);
    }

    EXPECT_TRUE (shown) << "the view showed no page";

    // The careless part: the host tears the plug-in down as it would on deleting a
    // track, with its view still attached, and lets the page run on a while.
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    component->setActive (false);
    component->terminate();
    controller->terminate();
    component->release();
    controller->release();
    runMessageLoop (1000);

    // Only then does the window close.
    view->removed();
    view->setFrame (nullptr);
    view->release();
    runMessageLoop (200);

    EXPECT_EQ (frame.referencesHeld(), 0u);
}
} // namespace
} // namespace host
