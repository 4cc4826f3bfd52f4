#include "widgets/meters/MeterWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/meters/MeterNames.h"
#include "widgets/WidgetCreators.h"
#include "widgets/meters/CpuMeter.h"
#include "widgets/meters/VuMeter.h"
#include "widgets/meters/VuMeterClip.h"
#include "widgets/meters/VuMeterViews.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace KbNames = KeyboardWidgetNames;
namespace GenNames = GeneralWidgetNames;

void RegisterMeterWidgets()
{
    ComponentFactory::AddComponent(KbNames::kVuMeter, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return VuMeter::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kVuMeterClip, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return VuMeterClip::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kVuMeterPeak, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return VuMeterPeakDisplay::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kSoftVuMeter, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        // Its "optionalcolor" children are colour bands, not components.
        c.buildChildren = false;
        return SoftVuMeter::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(KbNames::kImageVuMeter, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ImageVuMeter::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(GenNames::kCpuMeter, WidgetCreators::FromNode<CpuMeter>);
}
} // namespace Korvane::JuceKorvaneLib
