#pragma once
// The plug-in's UI builder: the layout builder bound to the controller's parameters.

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class BaseController;
class EngineValueStreamRegistry;
class ParamMappingMgr;

/// Builds one slot's GUI (slot 0: the main GUI, 1 to 3: the GUIs of parts) and gives every widget
/// parameter a JucedGuiParamController of the controller. Parameter names of the layout resolve
/// against the slot's instrument first, then the slot's reserved and internal parameters.
/// Message thread only.
class JucedUIBuilder : public JuceKorvaneLib::DeclarativeUI::UIBuilder
{
public:
    using SmartComponent = JuceKorvaneLib::DeclarativeUI::SmartComponent;

    JucedUIBuilder(JuceKorvaneLib::IPresetManager* presetManager, JuceKorvaneLib::IMidiAssignmentManager* midiManager,
                   SmartComponent* root, int slotIndex);
    ~JucedUIBuilder() override;

    /// The controller whose parameters the widgets edit, with its mapping manager and the slot.
    void SetController(BaseController* controller, ParamMappingMgr* mappingManager, uint32_t slot);
    BaseController* GetController() const { return mController; }
    uint32_t GetSlot() const { return mSlot; }

    /// The host is an NKS host: the editor's height follows the screen space below it.
    bool IsNksHost() const { return mNksHost; }
    void SetNksHost(bool nks) { mNksHost = nks; }

    // IParameterControllerGenerator
    std::unique_ptr<JuceKorvaneLib::DeclarativeUI::IParameterController>
    CreateParamController(uint32_t paramId, SmartComponent* component,
                          JuceKorvaneLib::DeclarativeUI::IViewControlled* view) override;
    void RetargetParamController(JuceKorvaneLib::DeclarativeUI::IParameterController* controller,
                                 uint32_t paramId) override;
    /// The controller's engine value streams (null before SetController).
    JuceKorvaneLib::DeclarativeUI::IValueStreamSource* GetValueStreams() override;

    /// The component the layout reaches as "View Component" (a part's layout: the main GUI's
    /// root); null keeps the builder's own root under that name.
    void SetViewComponent(SmartComponent* component) { mViewComponent = component; }

    /// Writes the listing of the slot's parameters for developers: each host-visible parameter
    /// (the MIDI CC helpers only with `includeMidiHelpers`), then each internal one (its id with
    /// the top bit set, so shown negative), as "Param: <name> - Id:<id> - Val: <value>" with
    /// its list entries below. An empty `path` means "param.txt" on the desktop, written in
    /// developer mode only. False when nothing was written.
    bool DumpParameterInfos(bool includeMidiHelpers, const std::string& path = {});

    /// The two mapping widgets: "param-selector" (ParamSelector) and "macro-content-panel"
    /// (MacroContentPanel), both working through the mapping manager; null for any other
    /// element, and for both without a mapping manager.
    std::unique_ptr<SmartComponent> CreateExtraWidget(const Node& node, const std::string& title);

    // UIBuilder
    /// The mapping widgets (CreateExtraWidget), else the base's answer.
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override;
    bool BuildUIFromXML(const std::string& layoutPath, const Node* componentsNode) override;
    /// With the GUI mode's strict bit, a name that nothing resolves throws CException ("Vst" or,
    /// when `internal` was asked, "Internal" + " Parameter (name:<name>,idx:-1) not defined for
    /// component <component>"); without it the answer is 0xFFFFFFFF.
    uint32_t GetParamIdFromName(const std::string& componentName, const std::string& parameterName,
                                bool& internal) override;

    /// While it lives, the image manager and the font registry check the letter case of the
    /// resource paths they open, as `on` asks; at its end the check is off and forgotten.
    class ResourceCaseCheck
    {
    public:
        explicit ResourceCaseCheck(bool on);
        ~ResourceCaseCheck();
        ResourceCaseCheck(const ResourceCaseCheck&) = delete;
        ResourceCaseCheck& operator=(const ResourceCaseCheck&) = delete;
    };

private:
    BaseController* mController = nullptr;
    std::unique_ptr<EngineValueStreamRegistry> mValueStreams;
    ParamMappingMgr* mMappingManager = nullptr;
    uint32_t mSlot = 0;
    bool mNksHost = false;
    SmartComponent* mViewComponent = nullptr;
};
} // namespace Korvane::WrapperLib
