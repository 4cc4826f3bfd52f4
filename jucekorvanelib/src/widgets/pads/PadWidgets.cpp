#include "widgets/pads/PadWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/pads/PadNames.h"
#include "widgets/pads/Joystick.h"
#include "widgets/pads/XYParameterPin.h"
#include "widgets/pads/XYPad.h"
#include "widgets/pads/VocalFilterXY.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace KbNames = KeyboardWidgetNames;

void RegisterPadWidgets()
{
    ComponentFactory::AddComponent(KbNames::kJoystick, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Joystick::Create(c.node, c.title, c.shared);
    });
    XYParameterPin::Register();
    RegisterXYPad();
    RegisterVocalFilterXY();
}
} // namespace Korvane::JuceKorvaneLib
