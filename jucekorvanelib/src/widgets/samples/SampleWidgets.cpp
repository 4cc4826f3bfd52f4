#include "widgets/samples/SampleWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Samples/ISamplesManager.h"
#include "widgets/samples/FileDropTarget.h"
#include "widgets/samples/MiniFileBrowser.h"
#include "widgets/samples/SampleLoader.h"
#include "widgets/samples/SampleMarker.h"
#include "widgets/samples/SampleViewer.h"
#include "widgets/samples/SampleWaveformViewer.h"
#include "widgets/samples/SampleWidgetNames.h"

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;
namespace Names = SampleWidgetNames;

void RegisterSampleWidgets()
{
    ComponentFactory::AddComponent(Names::kSampleLoader, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return SampleLoader::Create(c.node, c.title, c.shared, c.builder.GetSamplesManager());
    });
    ComponentFactory::AddComponent(Names::kFileDropTarget, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return FileDropTarget::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(Names::kWaveformViewer, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return SampleWaveformViewer::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(Names::kSampleMarker, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return SampleMarker::Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent(Names::kSampleViewer, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return SampleViewer::Create(c.node, c.title, c.builder.FindMultiSampleMemory(c.node), c.shared);
    });
    ComponentFactory::AddComponent(Names::kMiniFileBrowser, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        ISamplesManager* samples = c.builder.GetSamplesManager();
        // Its entries (folders, open, save...) are its own, never components.
        c.buildChildren = false;
        return MiniFileBrowser::Create(c.node, c.title, c.shared, samples != nullptr ? samples->GetSamplesFolder() : "");
    });
}
} // namespace Korvane::JuceKorvaneLib
