#include "gui/QuartonyxUIBuilder.h"

#include "controller/QuartonyxController.h"
#include "controller/QuartonyxOutputMidiManager.h"
#include "firmware/FirmwareUpdaterComponent.h"
#include "hardware/HwCalibrator.h"
#include "hardware/ModalProgressBar.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/ScreenshotSaver.h"

#include "hardware/QuartonyxPresetBrowserController.h"

#include "gui/GlissoraWidget.h"
#include "gui/LfoSelectors.h"
#include "gui/MorphedWidgets.h"
#include "gui/QtnxDestChooser.h"
#include "gui/LibrarianComponents.h"
#include "gui/QtnxMatrix.h"
#include "gui/QuartonyxToolbar.h"
#include "gui/RibbonWidget.h"
#include "gui/WithMorph.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "VST3/controller/BaseController.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/Sliders.h"

#include <CException.h>

namespace Korvane::QuartonyxEditor
{
QuartonyxUIBuilder::QuartonyxUIBuilder(JuceKorvaneLib::IPresetManager* presetManager,
                                       JuceKorvaneLib::IMidiAssignmentManager* midiManager, SmartComponent* root,
                                       int slotIndex, QuartonyxHardwareController* memory)
    : JucedUIBuilder(presetManager, midiManager, root, slotIndex), mMemory(memory)
{
    WithMorph::Register();
    JuceKorvaneLib::Sliders::AddProductTag({"morphfader", "MorphFader", {"WithMorph", "WithFader"}});
    JuceKorvaneLib::Sliders::AddProductTag({"morph", "Morph", {"WithMorph"}});
    JuceKorvaneLib::Sliders::AddProductTag({"morphmagnet", "MorphMagnet", {"WithMorph", "WithMagnetism"}});
}

std::unique_ptr<JuceKorvaneLib::DeclarativeUI::ISmartComponentListener>
QuartonyxUIBuilder::CreateCustomAction(const Node& node, const std::string& title)
{
    if (std::string(node.name(), node.name_size()) == kScreenshotSaverElement)
    {
        auto saver = ScreenshotSaver::Create(node, title, GetShared());
        // A screen that lost part of its stream on the way in is not saved as a whole one. The
        // GUI goes before the controller.
        if (auto* controller = dynamic_cast<QuartonyxController*>(GetController()))
            saver->SetLossCounter([controller] { return controller->GetIncomingMidiLossCount(); });
        return saver;
    }
    return JucedUIBuilder::CreateCustomAction(node, title);
}

bool QuartonyxUIBuilder::CreateSliderComponent(std::unique_ptr<SmartComponent>& result, const Node& node,
                                               const std::string& elementName, const std::string& title)
{
    if (elementName != "softbar" && elementName != "slider" && !JuceKorvaneLib::Sliders::IsSliderViewName(elementName))
        return false;
    result = JuceKorvaneLib::Sliders::CreateSlider(node, title, GetMidiAssignmentManager(), GetShared(), true);
    if (GetShared().mRecordUsedComponents)
        GetShared().mUsedElementNames.insert(kCustomSliderFeatures);
    return true;
}

QuartonyxUIBuilder::~QuartonyxUIBuilder()
{
    // The components go with the old GUI: the librarian must not keep pointing at them.
    if (mMemory == nullptr)
        return;
    if (mBuiltList != nullptr && mMemory->GetHardwareList() == mBuiltList)
        mMemory->SetHardwareList(nullptr);
    if (mBuiltBar != nullptr && mMemory->GetProgressBar() == mBuiltBar)
        mMemory->SetProgressBar(nullptr);
}

QuartonyxPresetBrowserController* QuartonyxUIBuilder::FindProductBrowser() const
{
    if (mMemory != nullptr && mMemory->GetPresetBrowserOwner() != nullptr)
        return mMemory->GetPresetBrowserOwner();
    return GetPresetManager() != nullptr
               ? dynamic_cast<QuartonyxPresetBrowserController*>(GetPresetManager()->FindPresetBrowserController())
               : nullptr;
}

std::unique_ptr<QuartonyxUIBuilder::SmartComponent> QuartonyxUIBuilder::CreateCustomComponent(const Node& node,
                                                                                              const std::string& title)
{
    const std::string element(node.name(), node.name_size());
    if (element == kHardwareListElement || element == kHardwareListAlias)
    {
        QuartonyxPresetBrowserController* browser = FindProductBrowser();
        if (browser != nullptr)
            browser->AdoptProjects();
        auto list = QuartonyxHardwareComponentList::Create(node, title, GetShared(), browser);
        mBuiltList = list.get();
        if (mMemory != nullptr)
        {
            mMemory->SetHardwareList(mBuiltList);
            mBuiltList->SetPlaylistController(mMemory);
            mBuiltList->SetPreferences(mMemory->GetPresetBrowserOwner());
        }
        return list;
    }
    // The library's toolbar element asks the product first: the product's toolbar adds its
    // bank entries (without the product's browser controller the library builds its own).
    if (element == QuartonyxToolbar::kElement)
        return FindProductBrowser() != nullptr ? QuartonyxToolbar::Create(node, title, GetShared(), this) : nullptr;
    if (element == kProgressBarElement || element == kProgressBarAlias)
    {
        auto bar = std::make_unique<ModalProgressBar>(title);
        mBuiltBar = bar.get();
        if (mMemory != nullptr)
            mMemory->SetProgressBar(mBuiltBar);
        return bar;
    }
    if (element == kFirmwareUpdaterElement || element == kFirmwareUpdaterAlias)
        return std::make_unique<FirmwareUpdaterComponent>(title);
    if (element == HwCalibrator::kElement)
        return HwCalibrator::Create(node, title, GetShared());
    if (element == MorphedCombobox::kElement)
        return MorphedCombobox::Create(node, title, GetShared());
    if (element == MorphedButton::kElement)
        return MorphedButton::Create(node, title, GetShared());
    if (element == MixerRoutingMorphedCombo::kElement)
        return MixerRoutingMorphedCombo::Create(node, title, GetShared());
    if (element == RibbonWidget::kElement)
        return RibbonWidget::Create(node, title, GetShared());
    if (element == GlissoraWidget::kElement)
        return GlissoraWidget::Create(node, title, GetShared());
    if (element == MorphUtils::kElement)
        return MorphUtils::Create(node, title, GetShared());
    if (element == LfoWaveformSelector::kElement)
        return LfoWaveformSelector::Create(node, title, GetShared());
    if (element == LfoRetrigSelector::kElement)
        return LfoRetrigSelector::Create(node, title, GetShared());
    if (element == QtnxMatrix::kElement)
        return QtnxMatrix::Create(node, title, GetShared(), GetController());
    if (auto librarian = CreateLibrarianComponent(node, title, GetShared(), FindProductBrowser()))
        return librarian;
    if (element == QtnxDestChooser::kElement)
    {
        if (GetController() == nullptr)
            KORVANE_THROW(std::string(QtnxDestChooser::kElement) + " " + title + " needs the plug-in's controller");
        if (mDestinations == nullptr)
        {
            auto* product = dynamic_cast<QuartonyxController*>(GetController());
            mDestinations = std::make_shared<ControllerDestinationCatalogue>(
                *GetController(), GetMidiAssignmentManager(), product != nullptr ? product->GetOutputMidiManager() : nullptr);
        }
        return QtnxDestChooser::Create(node, title, GetShared(), mDestinations);
    }
    return JucedUIBuilder::CreateCustomComponent(node, title);
}
} // namespace Korvane::QuartonyxEditor
