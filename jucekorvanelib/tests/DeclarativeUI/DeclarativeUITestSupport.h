#pragma once
// Helpers of the declarative UI tests: log capture and the GUI toolkit for one test.

#include "CLog.h"
#include "testing/LogCapture.h"
#include "DeclarativeUI/SLayoutReadContext.h"
#include "DeclarativeUI/Slots.h"
#include "CException.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::Tests
{

/// The shared log capture; by default the categories of the user-interface code.
class LogCapture : public QnxTest::LogCapture
{
public:
    explicit LogCapture(const std::vector<std::string>& categories = {"gui", "internal", "description"})
        : QnxTest::LogCapture(categories)
    {
    }
};

} // namespace Korvane::JuceKorvaneLib::Tests

namespace Korvane::JuceKorvaneLib::Tests
{
/// The GUI toolkit is started by the test program's global environment (before the first test,
/// on the main thread) and shut down after the last one, before static destruction begins.
inline void EnsureJuce()
{
    jassert(juce::MessageManager::getInstanceWithoutCreating() != nullptr);
}

/// Without a window manager the toolkit's first window raises X errors that end the program;
/// a handler that ignores them is installed through the X library loaded by the toolkit.
inline void IgnoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

/// A mouse event at (0, 0) on the component, from the main mouse source.
inline juce::MouseEvent MouseEventOn(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, juce::Time(), {}, juce::Time(), 1, false);
}
} // namespace Korvane::JuceKorvaneLib::Tests

namespace Korvane::JuceKorvaneLib::Tests
{
/// The tables of a build for the layout readers: constants, styles by name, components by name.
struct LayoutTables
{
    std::map<std::string, std::string> strings;
    ConstantsMap numbers;
    std::map<std::string, rapidxml::xml_node<char>*> styles;
    std::map<std::string, DeclarativeUI::SmartComponent*> components;
    std::set<std::string> used;
    bool hosted = false;

    DeclarativeUI::SLayoutReadContext Context()
    {
        DeclarativeUI::SLayoutReadContext context {strings, numbers, {}, {}, {}};
        context.predefinedStyle = [this](const rapidxml::xml_attribute<char>* attribute) -> const rapidxml::xml_node<char>* {
            if (attribute == nullptr)
                return nullptr;
            const auto it = styles.find(attribute->value());
            if (it == styles.end())
                KORVANE_THROW("Style " + std::string(attribute->value()) + " not existing");
            return it->second;
        };
        context.findComponent = [this](const std::string& name) -> DeclarativeUI::SmartComponent* {
            const auto it = components.find(name);
            return it == components.end() ? nullptr : it->second;
        };
        context.hosted = hosted;
        context.usedElementNames = &used;
        return context;
    }
};
} // namespace Korvane::JuceKorvaneLib::Tests

namespace Korvane::JuceKorvaneLib::Tests
{
/// A slot's parameter as the layout's signals pass it: texts by constant reference.
template <typename T>
struct SlotParameter
{
    using type = T;
};
template <>
struct SlotParameter<std::string>
{
    using type = const std::string&;
};

/// Calls the slot `name` of `slots` as a signal of the arguments' types would: its signature
/// must be void(Args...), a text taken as const std::string&; a missing slot fails the test.
template <typename... Args>
void CallSlot(DeclarativeUI::Slots& slots, const std::string& name, Args... args)
{
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(slots.GetSlot(name, info)) << name;
    boost::any_cast<std::function<void(typename SlotParameter<Args>::type...)>>(info.value)(args...);
}
} // namespace Korvane::JuceKorvaneLib::Tests
