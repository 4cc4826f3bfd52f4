#pragma once
// The binding of a widget to one or more parameters through parameter controllers.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/IRegisterSignalSlotListener.h"
#include "DeclarativeUI/SParamTooltipInfo.h"
#include "DeclarativeUI/SignalTypes.h"
#include "Midi/MidiAssignable.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
class ParamTooltipManager;
}

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class SmartComponent;
class SShared;
struct SParameterAttribute;

/// Mix-in of every widget that shows or edits parameters. Entries follow the node's parameter
/// ids; each holds an owned controller. The widget gains the parameter slots and signals
/// through its component's registration hook. Message thread only.
class IViewControlled : public IRegisterSignalSlotListener
{
public:
    static constexpr uint32_t kNoParam = 0xFFFFFFFF;

    struct ParamEntry
    {
        bool enabled = false;
        std::unique_ptr<IParameterController> controller;
        MidiAssignable midiAssignable;
        uint32_t paramId = kNoParam;
    };

    IViewControlled(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                    SmartComponent* component);
    ~IViewControlled() override;

    bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) override;
    bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) override;

    /// The widget refreshes itself for a changed parameter.
    virtual void UpdateViewFromModel(uint32_t paramId) = 0;
    virtual void ReceiveModelValue(uint32_t, float) {}
    /// The widget's own text of the parameter's value, without unit; empty when the widget has
    /// none (the controller then writes the number itself).
    virtual std::string GetValueText(uint32_t paramId) { return {}; }

    virtual int GetParamIndex(uint32_t paramId);
    virtual std::string GetParamName(uint32_t paramId);
    virtual std::string GetParamDisplayName(uint32_t paramId);
    virtual std::string GetParamValueText(uint32_t paramId);
    virtual std::string GetParamDescription(uint32_t paramId);
    virtual std::vector<std::string> GetParamItemList(uint32_t paramId);
    virtual std::string GetParamValueAsString(uint32_t paramId);
    virtual float GetParamDefaultValue(uint32_t paramId);
    virtual bool IsParamDiscrete(uint32_t paramId);
    virtual int GetParamNbDiscreteValues(uint32_t paramId);
    virtual std::vector<std::string> GetAllParamNames();
    virtual std::vector<std::string> GetAllParamValueTexts();
    virtual std::vector<float> GetAllParamValues();
    virtual std::string GetTooltipName(uint32_t paramId);
    virtual uint32_t GetTooltipParamId() { return kNoParam; }
    virtual void GetTooltipInfos(std::vector<SParamTooltipInfo>& infos);
    virtual void GetTooltipDescriptionInfos(std::vector<SParamTooltipInfo>& infos);
    virtual void ParamMappingChanged(int, uint32_t) {}
    virtual void SetAllParamsValue(bool notify, float value);
    virtual void SetAllParamsData(const void* data, std::size_t length, bool notify);
    virtual void SetParamValue(uint32_t paramId, bool notify, float value);
    virtual void SetParamData(uint32_t paramId, const void* data, std::size_t length, bool notify);
    virtual void SetParamDataFromString(uint32_t paramId, const std::string& text, bool notify);
    virtual void SetParamDiscreteIndex(uint32_t paramId, int index, bool notify);
    virtual void ResetParamsToDefault(bool notify);

    void Init(const std::vector<uint32_t>& paramIds);
    /// Reads the binding's attributes of a widget node ("macro-param-id", "param-tooltip-name",
    /// "param-tooltip-color", the last two also from the node's predefined style). With
    /// `rebuild`, the entries are made again from the record's ids and the entry of the former
    /// first parameter becomes current. Throws CException on a bad attribute.
    void InitFromNode(const rapidxml::xml_node<char>* node, const std::string& widgetName, SShared& shared,
                      const SParameterAttribute& record, bool rebuild);
    /// Registers the component with the build's parameter tooltip manager when the record asks
    /// for a parameter tooltip, taking the record's popup and description choices.
    void RegisterForParamTooltip(SmartComponent* component, ParamTooltipManager* manager,
                                 const SParameterAttribute& record);
    IParameterController* GetParamController(uint32_t paramId);
    IParameterController* GetParamControllerAt(int index);
    uint32_t GetParamIdFromIdx(int index) const;
    int GetParamIdxFromId(uint32_t paramId) const;
    MidiAssignable& GetMidiAssignable(uint32_t paramId);
    void SetCurrentParamIndex(int index);
    /// Enables the entry at `index` when `value` is above 0, else disables it.
    void EnableParamIndex(int index, int value);
    void SetParamIdForIndex(int index, uint32_t paramId, bool notify);
    void OffsetParamIds(int delta);
    void OffsetParamIdsBy(const std::function<int(int)>& deltaOfIndex);
    void NotifyAllParamIds();
    void CheckParamIsDiscrete(uint32_t paramId);
    void CheckNbDiscreteValues(uint32_t paramId, int expected);

    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<ParamEntry>& GetEntries() const { return mEntries; }
    bool HasController() const { return mHasController; }
    IParameterController* GetMacroController() const { return mMacroController.get(); }
    /// The widget's default parameter (its "macro-param-id"), which the other parameters of a
    /// multi-parameter widget follow; kNoParam when it has none.
    bool HasDefaultParam() const { return mMacroController != nullptr; }
    uint32_t GetDefaultParamId() const { return mMacroController != nullptr ? mMacroController->GetParamId() : kNoParam; }
    SmartComponent* GetComponent() const { return mComponent; }
    const std::string& GetComponentTitle() const;

    /// Emits the three parameter signals when they exist (widgets call it from their refresh).
    void EmitParameterSignals(uint32_t paramId, float value, int discreteIndex);

    /// Records the widget as MIDI-assignable in the build (its name in
    /// `SShared::mMidiAssignableWidgets`): from then on InterceptAssignmentClick offers its
    /// presses to the assignment modes and PaintAssignmentOverlay draws their overlay over it.
    /// What each parameter may be assigned to comes from its controller (`MidiAssignable`).
    void RegisterForMidiAssignment(SmartComponent& widget, SShared& shared);
    bool IsRegisteredForMidiAssignment() const { return mMidiAssignmentRegistered; }
    /// A press on a registered widget while an assignment mode (MIDI learn, mapping, macro,
    /// transfer) shows on it: the parameter of the entry (-1: the current, else the first)
    /// is selected for the mode and the answer is true; the widget then does nothing else with
    /// the press. False for an unregistered widget or when no mode shows.
    bool InterceptAssignmentClick(bool popupClick, int entryIndex = -1);
    /// Fills `area` with the overlay of the first entry that has one to show (the selection
    /// outline included); false when nothing was drawn or the widget is not registered.
    bool PaintAssignmentOverlay(juce::Graphics& g, juce::Rectangle<int> area);

    std::string mTooltipName;
    bool mTooltipEnabled = true;
    bool mTooltipAsPopup = false;
    bool mTooltipWithDescription = true;
    juce::Colour mTooltipColour {0x00FFFFFFu};

protected:
    std::unique_ptr<SignalOf<e_void_double>> mValueSignal;
    std::unique_ptr<SignalOf<e_void_int_float>> mValueWithIdSignal;
    std::unique_ptr<SignalOf<e_void_int>> mDiscreteSignal;
    int mCurrentIndex = -1;
    std::vector<ParamEntry> mEntries;
    std::unique_ptr<IParameterController> mMacroController;
    bool mHasController = false;
    bool mMidiAssignmentRegistered = false;
    IParameterControllerGenerator* mGenerator;
    SmartComponent* mComponent;

private:
    void RetargetEntry(ParamEntry& entry, uint32_t paramId);
    /// Hands the entry's controller to its assignment overlay, painted over the component.
    void AttachOverlay(ParamEntry& entry);
    void RecomputeHasController();
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
