#include "hardware/HwCalibrator.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;
using JuceKorvaneLib::MessagePopup;

namespace
{
constexpr int kParamCount = 6;
constexpr int kStartIndex = 0;
constexpr int kProgressIndex = 1;
constexpr int kEndIndex = 2;
constexpr int kFirstTriggerIndex = 3;
} // namespace

HwCalibrator::HwCalibrator(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : ModalProgressBar(name), IViewControlled(generator, paramIds, this)
{
    RegisterSlot<void()>("start-calib-vco", e_void_void, [this] { TriggerCalibStart(CalibVco); });
    RegisterSlot<void()>("start-calib-vcf", e_void_void, [this] { TriggerCalibStart(CalibVcf); });
    RegisterSlot<void()>("start-calib-all", e_void_void, [this] { TriggerCalibStart(CalibAll); });
}

HwCalibrator::~HwCalibrator() = default;

std::unique_ptr<HwCalibrator> HwCalibrator::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() != kParamCount)
        KORVANE_THROW("The hwcalibrator " + name + " needs six parameters (calibration start, progress, end, VCO, VCF "
                      "and full calibration triggers), not " + std::to_string(parameters.ids.size()) + ".");
    return std::make_unique<HwCalibrator>(name, shared.mGenerator, parameters.ids);
}

MessagePopup* HwCalibrator::GetMessagePopup() const
{
    return dynamic_cast<MessagePopup*>(mMessagePopup.getComponent());
}

void HwCalibrator::InitAfterAllGUILoaded()
{
    // The topmost SmartComponent above it, across any plain component in between.
    const SmartComponent* root = this;
    for (const juce::Component* up = getParentComponent(); up != nullptr; up = up->getParentComponent())
        if (const auto* smart = dynamic_cast<const SmartComponent*>(up))
            root = smart;
    auto* popup = dynamic_cast<MessagePopup*>(root->GetChildComponent(kMessagePopupName, true));
    mMessagePopup = popup;
    if (popup == nullptr)
        KORVANE_THROW(std::string("Mandatory component ") + kMessagePopupName + " not found");
}

void HwCalibrator::TriggerCalibStart(CalibType kind)
{
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->Reset();
    popup->SetTitle("Start Calibration");
    popup->SetMessage("Do you really want to start a calibration ? This may take several minutes.\nWarning : this "
                      "operation should only be performed in standalone, not in plugin mode.");
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    juce::Component::SafePointer<juce::Component> self(this);
    popup->SetButton(
        0, "Ok",
        [self, kind] {
            if (auto* calibrator = dynamic_cast<HwCalibrator*>(self.getComponent()))
                calibrator->StartCalibration(kind);
            return true;
        },
        true, true);
    popup->Open();
}

void HwCalibrator::StartCalibration(CalibType kind)
{
    KLOG("gui", kLogNotice, "Calibration confirmed: ", kind == CalibVco ? "VCO" : kind == CalibVcf ? "VCF" : "all");
    // A pulse within one host edit: the next calibration of the same kind is a change again.
    IParameterController* trigger = GetParamControllerAt(kFirstTriggerIndex + kind);
    if (trigger == nullptr)
        return;
    trigger->BeginEdit();
    trigger->SetValue(true, 1.0f);
    trigger->SetValue(true, 0.0f);
    trigger->EndEdit();
}

void HwCalibrator::UpdateViewFromModel(uint32_t paramId)
{
    const int index = GetParamIdxFromId(paramId);
    IParameterController* controller = index >= 0 ? GetParamControllerAt(index) : nullptr;
    if (controller == nullptr)
    {
        KLOG("gui", kLogError, "Cannot find param id ", paramId);
        return;
    }
    const float value = controller->GetValue();
    const auto show = [this](const std::string& text, float progress) {
        KLOG("gui", kLogNotice, "Calibration shows \"", text, "\"");
        SetProgress(true, text, progress);
    };
    if (index == kStartIndex)
        show("Calibration : 0 %", 0.0f);
    else if (index == kProgressIndex)
    {
        const float progress = std::isnan(value) ? 0.0f : std::min(std::max(value * kProgressScale, 0.0f), 1.0f);
        show("Calibration : " + std::to_string(static_cast<int>(std::lround(progress * 100.0f))) + " %", progress);
    }
    else if (index == kEndIndex)
    {
        SetProgress(false, {}, 0.0f);
        MessagePopup* popup = GetMessagePopup();
        if (popup == nullptr)
            return;
        popup->Reset();
        popup->SetTitle("Calibration");
        if (value > 0.0f)
            popup->SetMessage("Calibration completed sucessfully.");
        else
        {
            if (auto* icon = dynamic_cast<JuceKorvaneLib::Button*>(popup->GetTitleComponent()))
            {
                icon->SetIconText(kErrorGlyph);
                icon->UpdateLayout();
            }
            popup->SetMessage("Error : Calibration failed and was aborted.");
        }
        popup->SetButton(0, "Ok", [] { return true; }, true, true);
        KLOG("gui", kLogNotice, "Calibration ended: ", value > 0.0f ? "success" : "failure");
        popup->Open();
    }
}
} // namespace Korvane::QuartonyxEditor
