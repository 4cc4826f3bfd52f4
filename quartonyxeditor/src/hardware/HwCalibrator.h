#pragma once
// The synthesizer's calibration ("hwcalibrator"): asks the user to confirm, starts one of three
// calibrations on the synthesizer through a trigger parameter, follows the progress the
// synthesizer reports through parameters, and tells the user how it ended.

#include "hardware/ModalProgressBar.h"

#include "DeclarativeUI/IViewControlled.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
namespace DeclarativeUI
{
class SShared;
class IParameterControllerGenerator;
} // namespace DeclarativeUI
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::QuartonyxEditor
{
/// Bound to six parameters, in order: calibration start, progress and end (reported by the
/// synthesizer), and the VCO, VCF and full calibration triggers. Slots "start-calib-vco",
/// "start-calib-vcf" and "start-calib-all" ask for confirmation in the GUI's "MessagePopup"; "Ok"
/// pulses the trigger as one host edit. Message thread only.
class HwCalibrator : public ModalProgressBar, public JuceKorvaneLib::DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kElement = "hwcalibrator";
    static constexpr const char* kMessagePopupName = "MessagePopup";
    /// The icon-font glyph of a failed calibration (U+E905).
    static constexpr const char* kErrorGlyph = "\xEE\xA4\x85";
    /// A reported progress value v stands for v × 81.92 of the whole (200/16384 is all of it).
    static constexpr float kProgressScale = 81.92f;

    enum CalibType
    {
        CalibVco = 0,
        CalibVcf = 1,
        CalibAll = 2
    };

    HwCalibrator(const std::string& name, JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~HwCalibrator() override;

    /// Throws CException unless the node names exactly six parameters.
    static std::unique_ptr<HwCalibrator> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                JuceKorvaneLib::DeclarativeUI::SShared& shared);

    /// Opens the confirmation popup for a calibration of the kind.
    void TriggerCalibStart(CalibType kind);
    JuceKorvaneLib::MessagePopup* GetMessagePopup() const;

    // SmartComponent
    /// Finds "MessagePopup" in the whole GUI; throws CException "Mandatory component MessagePopup
    /// not found" without it.
    void InitAfterAllGUILoaded() override;
    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

private:
    void StartCalibration(CalibType kind);

    juce::Component::SafePointer<juce::Component> mMessagePopup;
};
} // namespace Korvane::QuartonyxEditor
