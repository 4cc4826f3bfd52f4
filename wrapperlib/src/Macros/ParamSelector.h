#pragma once
// The parameter selector: a text widget standing for one mapping parameter, whose click opens
// the menu of the targets that the parameter may take.

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Macros/ParamMappingMgr.h"

#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class JucedUIBuilder;
class JucedViewComp;

/// Shows the name of its mapping parameter's target followed by an arrow. A click opens a menu
/// of the selectable targets grouped by slot ("Main", "Part 1", "Part 2"), "-" (no target) and
/// "Assign" (pick the target by moving a control in mapping mode); a selector of a macro
/// (negative mapping index) instead opens the macro in the macro panel. The mapping manager
/// keeps the mapping: it sets the text, `SetHasTarget` and emits the five signals. Registered
/// in slot 0's selector registry under its parameter's id while it lives. Message thread only.
class ParamSelector : public JuceKorvaneLib::DeclarativeUI::SmartComponent, public IMappingView
{
public:
    using Node = rapidxml::xml_node<char>;

    /// The layout attributes (looked up on the node, then on its predefined style).
    struct SAttributes
    {
        bool showPopup = true;
        /// Negative: the selector stands for a macro; else the destination index of assignments.
        int32_t mappingIndex = -1;
        /// How often a chosen target that is itself a mapping parameter is replaced by its target.
        int32_t indirection = 0;
        /// Whether menu entries carry the slot prefix of their target.
        bool showPrefix = true;
        /// Unset (alpha 0 of the unset colour) paints the arrow in the text colour.
        juce::Colour arrowColour {kUnsetColour};
        JucedViewComp* rootView = nullptr;
    };

    /// The builder's creator for "param-selector": reads the parameter name and the attributes.
    /// Throws CException "[ParamSelector] RootComponent should be a JucedViewComp" when the
    /// builder's root is another component, and the attribute readers' errors.
    static std::unique_ptr<ParamSelector> Create(const Node& node, const std::string& name, ParamMappingMgr& mgr,
                                                 JucedUIBuilder& builder);

    ParamSelector(const std::string& name, ParamMappingMgr& mgr, std::string paramName, const SAttributes& attributes);
    ~ParamSelector() override;

    /// Emitted by the mapping manager: target shown (1/0), an associated mapping has a target,
    /// discretisation steps of the target (0 or 2), bipolar target, clicks taken.
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_int> mSetParamDefined;
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_int> mSetAssociatedMacroDefined;
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_int> mSetNbDiscretizationSteps;
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_int> mSetBipolar;
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_int> mEnableClick;

    const std::string& GetParamName() const { return mParamName; }
    const SAttributes& GetAttributes() const { return mAttributes; }
    bool HasTarget() const { return mHasTarget; }
    void SetHasTarget(bool hasTarget) { mHasTarget = hasTarget; }
    bool IsClickEnabled() const { return mClickEnabled; }
    const juce::Path& GetArrowPath() const { return mArrowPath; }
    /// The width in pixels that the drawable gives to the text ("text-w").
    int GetTextWidth() const { return static_cast<int>(static_cast<float>(mWidth) * mTextW); }

    /// Shows "-" and leaves the mapping parameter without target.
    void Reset();

    /// The work of a mouse-down apart from the base mouse handling: the macro selector, the
    /// mapping mode and the menu. Answers whether the base mouse-down behaviour runs.
    bool Click();
    /// The menu of `entries` for the selector showing `currentText`, as a click opens it.
    juce::PopupMenu BuildMenu(const std::vector<SelectableTarget>& entries, const std::string& currentText) const;
    /// Acts on the menu's answer: 0 dismissed, -1 "-", -2 "Assign", k >= 1 entry k.
    void HandleMenuResult(int result, const std::vector<SelectableTarget>& entries, const std::string& currentText);

    // IMappingView: what the mapping manager shows on the selector.
    int32_t GetMappingIndex() const override { return mAttributes.mappingIndex; }
    bool ShowsPrefix() const override { return mAttributes.showPrefix; }
    void ShowMappingText(const std::string& text) override;
    void SetParamDefined(bool defined) override;
    void SetAssociatedMacroDefined(bool defined) override { mSetAssociatedMacroDefined(defined ? 1 : 0); }
    void SetNbDiscretizationSteps(int32_t steps) override { mSetNbDiscretizationSteps(steps); }
    void SetBipolar(bool bipolar) override { mSetBipolar(bipolar ? 1 : 0); }
    void ShowMappingIndicator(bool assignMode) override { mSetParamDefined(assignMode || mHasTarget ? 1 : 0); }
    void EnableClickIfAllowed() override
    {
        if (!mClickEnabled)
            return;
        setInterceptsMouseClicks(true, true);
        mEnableClick(1);
    }

    // juce::Component / SmartComponent
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintDebugOutline(juce::Graphics& g) override;
    void UpdateLayout() override;

protected:
    /// Opens the menu without blocking; `done` receives the chosen item id (0 when dismissed).
    virtual void ShowMenu(juce::PopupMenu menu, std::function<void(int)> done);

private:
    void Record(bool record);
    void Assign(const std::string& currentText);

    ParamMappingMgr& mMgr;
    std::string mParamName;
    SAttributes mAttributes;
    bool mHasTarget = true;
    bool mClickEnabled = true;
    juce::Path mArrowPath;
};
} // namespace Korvane::WrapperLib
