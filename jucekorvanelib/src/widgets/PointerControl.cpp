#include "widgets/PointerControl.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// The toolkit's pointer: on X11 `Desktop::setMousePosition` warps the pointer (XWarpPointer) to
/// the logical position times the global scale (RawScreenPosition).
class ToolkitPointerControl : public PointerControl
{
public:
    void SetUnboundedMovement(const juce::MouseEvent& e, bool on) override { e.source.enableUnboundedMouseMovement(on); }
    void SetScreenPosition(juce::Point<int> position) override { juce::Desktop::setMousePosition(position); }
};

PointerControl* gInstalledPointerControl = nullptr;
} // namespace

PointerControl& PointerControl::Current()
{
    static ToolkitPointerControl toolkit;
    return gInstalledPointerControl != nullptr ? *gInstalledPointerControl : toolkit;
}

void PointerControl::Install(PointerControl* control) { gInstalledPointerControl = control; }

juce::Point<int> RawScreenPosition(juce::Point<int> logical, float globalScale)
{
    if (globalScale == 1.0f || !(globalScale > 0.0f))
        return logical;
    return {static_cast<int>(std::lround(static_cast<float>(logical.x) * globalScale)),
            static_cast<int>(std::lround(static_cast<float>(logical.y) * globalScale))};
}

void ReturnPointerToCentre(const juce::MouseEvent& e, const juce::Component& handle)
{
    PointerControl& control = PointerControl::Current();
    control.SetUnboundedMovement(e, false);
    control.SetScreenPosition(handle.localPointToGlobal(juce::Point<int>(handle.getWidth() / 2, handle.getHeight() / 2)));
}

} // namespace Korvane::JuceKorvaneLib
