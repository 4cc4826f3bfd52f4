#include "widgets/envelopes/MsegRegenDrawingFeature.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void RegisterMsegRegenDrawingFeature()
{
    ComponentFactory::AddComponent("regen-drawing_multisegment", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("regen-drawing_loopablemultisegment",
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>::Create(c.node, c.title,
                                                                                                              c.shared);
                                   });
}

} // namespace Korvane::JuceKorvaneLib
