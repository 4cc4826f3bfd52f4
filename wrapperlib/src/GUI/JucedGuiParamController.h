#pragma once
// The editor's parameter controller: one widget's view of one parameter of the controller.

#include "DeclarativeUI/IParameterController.h"
#include "Params/GuiParamController.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IViewControlled;
}

namespace Korvane::WrapperLib
{

class ParamInterface;
class ParamMappingMgr;
struct ParamDescriptor;

/// The value text the editor shows, from the list entries, the unit and a formatter that gives
/// the number without unit (none: continuous values have no text). A list parameter shows its
/// entry (trunc(n × value), kept within the list) and the unit; the units "s-ms" (seconds) and
/// "ms-s" (milliseconds), with an optional "-prec-<s>-<ms>" for the decimals (3 and 0 by
/// default), switch to seconds from 1 s on; any other unit follows the number after a blank.
/// A formatter text that is no number is shown as it is.
std::string FormatParamValueText(const std::vector<std::string>& items, const std::string& unit, float value,
                                 const std::function<std::string()>* formatter);
/// The same with the descriptor's items, unit and curve: the number is the mapped value with
/// the descriptor's precision (automatic decimals without one).
std::string FormatParamValueText(const ParamDescriptor& descriptor, float value);

/// Reads the parameter's descriptor and object, sets its value with its own origin, tells its
/// widget about changes it did not make itself, and keeps the widget's assignment overlay in
/// step with the editor's MIDI-learn, mapping and transfer parameters. Message thread only.
class JucedGuiParamController : public JuceKorvaneLib::DeclarativeUI::IParameterController, public GuiParamController
{
public:
    /// The first origin code of the editor's controllers: each controller takes the next one,
    /// so that it recognises its own changes while its siblings on the same parameter follow them.
    /// Origins from 12 on are the user's edits in the editor (the controller and the product's
    /// MIDI output treat them so: recorded for undo, told to the host, sent to the synthesizer).
    static constexpr int32_t kFirstGuiOrigin = 12;

    /// The internal parameters of the assignment modes the overlay follows, in the order in
    /// which a change is matched against them.
    enum AssignParam : std::size_t
    {
        kMidiAssign,
        kSelectedForMidiCC,
        kMidiAssignmentChanged,
        kMacroAssignedChanged,
        kMapAssignTarget,
        kMapAssignMode,
        kTransferAssignMode,
        kAssignParamCount
    };
    static const std::array<const char*, kAssignParamCount> kAssignParamNames;

    JucedGuiParamController(IParamManager* paramManager, uint32_t paramId,
                            JuceKorvaneLib::DeclarativeUI::IViewControlled* view,
                            ParamMappingMgr* mappingManager = nullptr, int32_t context = 0);
    /// Ends the assignment subscriptions, then the parameter's registration.
    ~JucedGuiParamController() override;

    // IParameterController
    float GetValue() const override;
    std::pair<const void*, std::size_t> GetData() const override;
    std::string GetDataAsString() const override;
    bool HasName() const override;
    bool IsPresetRelevant() const override;
    bool IsBypass() const override;
    bool IsDiscrete() const override;
    int GetNbDiscreteValues() const override;
    int GetFlagA() const override;
    float GetDefaultValue() const override;
    int GetParamIndex() const override;
    std::string GetName() const override;
    std::string GetDisplayName() const override;
    std::string GetLeadingText() const override;
    std::string GetValueText() const override;
    std::string GetDescription() const override;
    std::string GetUnit() const override;
    std::vector<std::string> GetItemList() const override;
    std::string GetFourthText() const override;
    bool IsMidiAssignable() const override;
    bool IsMappingSource() const override;
    bool IsMappingTarget() const override;
    bool IsTransferAssignable() const override;
    bool GetFlagB() const override;
    bool GetFlagC() const override;
    bool GetFlagD() const override;
    std::size_t GetDataSize() const override;
    bool GetFlagE() const override;
    bool GetFlagF() const override;
    /// The host's begin and end of an edit, through the controller, with this controller's origin.
    bool BeginEdit() override;
    bool EndEdit() override;
    /// Selects the widget's parameter (its default parameter when it has one) for MIDI learn;
    /// true when the widget is to show itself selected: while MIDI learn is on unless the
    /// parameter is "MIDI Assign" itself, else for a mapping target in map mode. A widget with
    /// a default parameter is not selected in map mode.
    bool SelectForAssignment(bool remove, bool toggle) override;
    void SetData(const void* data, std::size_t length, bool notify) override;
    /// Writes a normalised value: kept within 0..1; NaN is refused (logged, nothing written).
    void SetValue(bool notify, float value) override;
    /// The descriptor's mapping.
    const MappingTools::PotardMappingHolder* GetMapping() const override;
    bool IsSelectedForMidiAssignment() const override;
    void ClearMidiAssignmentSelection() override;
    bool IsControllerBusy() const override;
    int GetPresetManagerState() const override;

    /// Listens to the assignment parameters of the main slot that the parameter's capabilities
    /// call for (the builder does it once, at creation).
    void SubscribeToAssignmentParams();
    /// The id the subscription found for an assignment parameter (none: 0xFFFFFFFF).
    uint32_t GetAssignParamId(AssignParam which) const { return mAssignIds[which]; }

    /// Overlay updates, the other parameters of a multi-parameter widget following its default
    /// one, then the widget's refresh for changes of its parameter that it did not make.
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;
    /// The widget redraws (UpdateViewFromModel).
    void OnParamValueChanged(const ParamValue& value) override;
    /// A value announced without a change reaches the widget as a number (ReceiveModelValue);
    /// a data value is logged and goes nowhere.
    void OnParamValueNotified(const ParamValue& value) override;

    /// Follows another parameter (0xFFFFFFFF: none); the assignment subscriptions stay.
    void Retarget(uint32_t paramId);
    /// The origin code this controller's own changes carry.
    int32_t GetOrigin() const { return mOwnOrigin; }
    int32_t GetContext() const { return mContext; }

private:
    const ParamDescriptor* Descriptor() const;
    /// The value-set notification of the controller, then the view redraws.
    void NotifyValueSet();
    /// Step 2 of a change: the overlay follows the assignment parameters.
    void UpdateOverlay(uint32_t id, const ParamValue& value, bool mapped, int32_t mappedTarget);
    /// "MapAssignModeOn" of the main slot is there and above 0.
    bool IsMapAssignModeOn() const;
    bool IsSubscribed(uint32_t id) const;

    ParamInterface* mParam = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mView;
    ParamMappingMgr* mMappingManager;
    int32_t mContext;
    std::array<uint32_t, kAssignParamCount> mAssignIds;
    /// The assignment parameters this controller registered for.
    std::vector<uint32_t> mSubscribedIds;
};

} // namespace Korvane::WrapperLib
