#pragma once
// The one guard of widget handlers: whatever a mouse, slot or gesture handler throws is logged under
// the widget's kind and name and never unwinds into the toolkit's message loop.

#include <CLog.h>

#include <exception>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{

/// Runs `body`; a failure is logged as "<kind> <name> <what>: <reason>" (without `what` when it is
/// empty) at error level in the "gui" category. Message thread.
template <typename Fn>
void RunWidgetGuarded(std::string_view kind, std::string_view name, std::string_view what, Fn&& body)
{
    const std::string_view gap = what.empty() ? "" : " ";
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, kind, " ", name, gap, what, ": ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, kind, " ", name, gap, what, ": unknown exception");
    }
}

} // namespace Korvane::JuceKorvaneLib
