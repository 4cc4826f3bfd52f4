#pragma once
// The editor's parameter controller: one widget's view of one parameter of the controller.

#include "DeclarativeUI/IParameterController.h"
#include "Params/GuiParamController.h"

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IViewControlled;
}

namespace Korvane::WrapperLib
{

class ParamInterface;
struct ParamDescriptor;

/// The text of a normalised value as the editor shows it: a list parameter's entry (with the
/// unit), else the mapped value with the descriptor's precision and unit; the units "s-ms" and
/// "ms-s" (with an optional "-prec-<s>-<ms>") switch between seconds and milliseconds at 1 s.
std::string FormatParamValueText(const ParamDescriptor& descriptor, float value);

/// Reads the parameter's descriptor and object, sets its value with the GUI origin, and tells
/// its view about changes that it did not make itself. Message thread only.
class JucedGuiParamController : public JuceKorvaneLib::DeclarativeUI::IParameterController, public GuiParamController
{
public:
    /// The first origin code of the editor's controllers: each controller takes the next one,
    /// so that it recognises its own changes while its siblings on the same parameter follow them.
    /// Origins from 12 on are the user's edits in the editor (the controller and the product's
    /// MIDI output treat them so: recorded for undo, told to the host, sent to the synthesizer).
    static constexpr int32_t kFirstGuiOrigin = 12;

    JucedGuiParamController(IParamManager* paramManager, uint32_t paramId,
                            JuceKorvaneLib::DeclarativeUI::IViewControlled* view);
    ~JucedGuiParamController() override;

    float GetValue() const override;
    bool IsDiscrete() const override;
    int GetNbDiscreteValues() const override;
    float GetDefaultValue() const override;
    int GetParamIndex() const override;
    std::string GetName() const override;
    std::string GetDisplayName() const override;
    std::string GetValueText() const override;
    std::string GetDescription() const override;
    std::vector<std::string> GetItemList() const override;
    std::size_t GetDataSize() const override;
    void SelectForAssignment(bool selected, bool notify) override;
    void SetData(const void* data, std::size_t length, bool notify) override;
    void SetValue(bool notify, float value) override;
    /// The host's begin and end of an edit, through the controller, with the editor's origin.
    void BeginEdit() override;
    void EndEdit() override;

    /// Changes of the parameter made by anyone else (other widgets on it included) redraw the
    /// view; the controller's own changes do not come back.
    void OnParamValueChanged(const ParamValue& value) override;
    void OnParamValueNotified(const ParamValue& value) override;

    /// Follows another parameter (0xFFFFFFFF: none).
    void Retarget(uint32_t paramId);
    /// The origin code this controller's own changes carry.
    int32_t GetOrigin() const { return mOwnOrigin; }

private:
    /// The value-set notification of the controller, then the view redraws.
    void NotifyValueSet();

    ParamInterface* mParam = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mView;
};

} // namespace Korvane::WrapperLib
