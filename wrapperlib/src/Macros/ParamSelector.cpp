#include "Macros/ParamSelector.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Macros/MacroContentPanel.h"
#include "Macros/MappingWidgetNames.h"
#include "Macros/MappingWidgetParams.h"
#include "Params/IParamManager.h"
#include "Params/ParamDescriptor.h"
#include "xml/XMLUtils.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Korvane::WrapperLib
{
namespace Names = MappingWidgetNames;
using namespace JuceKorvaneLib::DeclarativeUI;

namespace
{
constexpr const char* kSelectorSource = "wrapperlib/src/Macros/ParamSelector";

int32_t ReadExpression(const rapidxml::xml_attribute<char>& attribute, const ConstantsMap& constants,
                       int32_t fallback)
{
    const double value = ArithmeticExpression::Evaluate(
        std::string_view(attribute.value(), attribute.value_size()), constants);
    if (std::isnan(value))
        return fallback;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}
} // namespace

std::unique_ptr<ParamSelector> ParamSelector::Create(const Node& node, const std::string& name, ParamMappingMgr& mgr,
                                                     JucedUIBuilder& builder)
{
    SShared& shared = builder.GetShared();
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters =
        ParametersAttributes::GetParametersAttributes(node, name, shared, Names::kParamAttribute);
    auto* root = dynamic_cast<JucedViewComp*>(builder.GetRootComponent());
    if (root == nullptr)
        throw CException("[ParamSelector] RootComponent should be a JucedViewComp", kSelectorSource, 278);

    SAttributes attributes;
    const auto find = [&](const char* attributeName) {
        return XMLUtils::FindAttributeWithFallback(attributeName, &node, style);
    };
    const std::string_view element(node.name(), node.name_size());
    if (const auto* a = find(Names::kShowPopup))
        attributes.showPopup = XmlTools::GetBoolAttribute(a, element, shared.mNumericConstants);
    if (const auto* a = find(Names::kMappingIndex))
        attributes.mappingIndex = ReadExpression(*a, shared.mNumericConstants, -1);
    if (const auto* a = find(Names::kIndirection))
        attributes.indirection = ReadExpression(*a, shared.mNumericConstants, 0);
    if (const auto* a = find(Names::kShowPrefix))
        attributes.showPrefix = XmlTools::GetBoolAttribute(a, element, shared.mNumericConstants);
    if (const auto* a = find(Names::kArrowColour))
        attributes.arrowColour = JuceKorvaneLib::AColour::GetColourFromAttribute(a, shared);
    attributes.rootView = root;
    return std::make_unique<ParamSelector>(name, mgr, parameters.name, attributes);
}

ParamSelector::ParamSelector(const std::string& name, ParamMappingMgr& mgr, std::string paramName,
                             const SAttributes& attributes)
    : SmartComponent(name), mMgr(mgr), mParamName(std::move(paramName)), mAttributes(attributes)
{
    RegisterSignal(Names::kSetParamDefined, e_void_int, &mSetParamDefined);
    RegisterSignal(Names::kSetAssociatedMacroDefined, e_void_int, &mSetAssociatedMacroDefined);
    RegisterSignal(Names::kSetNbDiscretizationSteps, e_void_int, &mSetNbDiscretizationSteps);
    RegisterSignal(Names::kSetBipolar, e_void_int, &mSetBipolar);
    RegisterSignal(Names::kEnableClick, e_void_int, &mEnableClick);
    RegisterSlot<void()>(Names::kReset, e_void_void, [this] { Reset(); });
    Record(true);
}

ParamSelector::~ParamSelector()
{
    ReleaseLifeToken();
    Record(false);
}

void ParamSelector::Record(bool record)
{
    const auto id = mMgr.FindSlotParamId(0, mParamName);
    if (!id)
    {
        KLOG("parameters", kLogError, "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ",
             mParamName);
        return;
    }
    ParamMappingConfig* config = mMgr.GetSlotConfig(0);
    if (config == nullptr)
        return;
    const auto entry = config->mappingViews.find(*id);
    if (entry == config->mappingViews.end())
        return;
    auto& list = entry->second;
    IMappingView* view = this;
    if (record)
        list.push_back(view);
    else
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
}

void ParamSelector::ShowMappingText(const std::string& text)
{
    SetText(text);
    repaint();
}

void ParamSelector::SetParamDefined(bool defined)
{
    mHasTarget = defined;
    mSetParamDefined(defined ? 1 : 0);
}

void ParamSelector::UpdateAfterChildrenLoading()
{
    bool clicks = false;
    bool childClicks = false;
    getInterceptsMouseClicks(clicks, childClicks);
    mClickEnabled = clicks;
}

void ParamSelector::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mAttributes.arrowColour.getAlpha() == 0)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The text leaves the last tenth of the width to the arrow.
    const int textWidth = static_cast<int>(0.9 * w);
    mTextW = static_cast<float>(textWidth) / static_cast<float>(std::max(1, mWidth));
    const int a = static_cast<int>(0.08f * static_cast<float>(w)) / 2;
    const int b = static_cast<int>(0.02f * static_cast<float>(w)) / 2;
    const int y0 = h / 2 - h / 12;
    const int y1 = y0 + h / 6;
    mArrowPath.clear();
    mArrowPath.startNewSubPath(static_cast<float>(w - 2 * a - b), static_cast<float>(y0));
    mArrowPath.lineTo(static_cast<float>(w - b), static_cast<float>(y0));
    mArrowPath.lineTo(static_cast<float>(w - a - b), static_cast<float>(y1));
    mArrowPath.closeSubPath();
}

void ParamSelector::PaintDebugOutline(juce::Graphics& g)
{
    SmartComponent::PaintDebugOutline(g);
    bool clicks = false;
    bool childClicks = false;
    getInterceptsMouseClicks(clicks, childClicks);
    if (!clicks || !mHasTarget || g.getClipBounds().isEmpty() || mArrowPath.isEmpty())
        return;
    const bool unset = mAttributes.arrowColour.getARGB() == kUnsetColour;
    g.setColour(unset ? GetTextColour() : mAttributes.arrowColour);
    g.fillPath(mArrowPath);
}

void ParamSelector::mouseDown(const juce::MouseEvent& event)
{
    bool runBase = false;
    try
    {
        runBase = Click();
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "[param selector] click failed: ", e.what());
    }
    if (runBase)
        SmartComponent::mouseDown(event);
}

bool ParamSelector::Click()
{
    if (!IsEnabledWithAncestors())
        return false;
    const std::string text = GetText();
    const uint32_t slot = mMgr.GetCurrentSlot();
    MacroContentPanel* panel = mMgr.GetMacroPanel();

    if (mAttributes.mappingIndex < 0)
    {
        int32_t position = 0;
        const auto id = mMgr.FindSlotParamId(0, mParamName);
        if (id && mMgr.GetMacroIndex(*id, position))
        {
            mMgr.SetMappingInProgress(false);
            if (panel != nullptr)
            {
                panel->mOpenEditViewPanel(static_cast<int>(slot));
                panel->mOpenMacroPanel();
            }
            mMgr.SetEditedMacro(position - 1);
            if (mMgr.IsPresetSlotUpdatePending())
                mMgr.SetSelectorClick(true);
            return true;
        }
    }

    const auto modeOn = MappingWidgetParams::ReadFloat(mMgr, Names::kMapAssignModeOn);
    if (modeOn && *modeOn > 0.0f)
    {
        const int32_t selected = mMgr.GetSelectedMappingParam();
        if (selected != -1)
        {
            const IParamManager* params = mMgr.GetParamManager();
            const uint64_t targets =
                params != nullptr ? params->GetParamDescriptor(static_cast<uint32_t>(selected)).mNbMapping : 1;
            if (targets < 2 && !mMgr.IsMappedToMacro(static_cast<uint32_t>(selected)))
            {
                mMgr.SetMappingInProgress(false);
                return false;
            }
        }
        if (panel != nullptr)
            panel->mCloseMacroPanel();
        mMgr.SetMappingInProgress(false);
    }

    if (!mAttributes.showPopup)
    {
        KLOG("gui", kLogNotice, "[param selector] do not show popup");
        return false;
    }
    auto entries = mMgr.GetSelectableTargets(mParamName, mAttributes.showPrefix);
    const juce::PopupMenu menu = BuildMenu(entries, text);
    juce::Component::SafePointer<ParamSelector> self(this);
    ShowMenu(menu, [self, entries = std::move(entries), text](int result) {
        if (self == nullptr)
            return;
        try
        {
            self->HandleMenuResult(result, entries, text);
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "[param selector] menu choice failed: ", e.what());
        }
    });
    return false;
}

juce::PopupMenu ParamSelector::BuildMenu(const std::vector<SelectableTarget>& entries,
                                         const std::string& currentText) const
{
    std::array<juce::PopupMenu, 3> sections;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const SelectableTarget& entry = entries[i];
        if (entry.mSection < 0 || entry.mSection > 2)
        {
            KLOG("gui", kLogError, "Slot id = ", entry.mSection, ", should never happened");
            continue;
        }
        sections[static_cast<std::size_t>(entry.mSection)].addItem(static_cast<int>(i + 1), entry.mText, true,
                                                                   entry.mText == currentText);
    }
    const uint32_t slot = mMgr.GetCurrentSlot();
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    menu.addSubMenu(Names::kMainMenu, sections[0]);
    if (slot == 0 || slot == 1)
        menu.addSubMenu(Names::kPart1Menu, sections[1]);
    if (slot == 0 || slot == 2)
        menu.addSubMenu(Names::kPart2Menu, sections[2]);
    menu.addItem(-1, Names::kNoTarget, true, currentText == Names::kNoTarget);
    const bool partHasItems = (slot == 1 && sections[1].getNumItems() > 0) ||
                              (slot == 2 && sections[2].getNumItems() > 0);
    if (slot == 0 || partHasItems)
        menu.addItem(-2, Names::kAssign);
    return menu;
}

void ParamSelector::ShowMenu(juce::PopupMenu menu, std::function<void(int)> done)
{
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), std::move(done));
}

void ParamSelector::HandleMenuResult(int result, const std::vector<SelectableTarget>& entries,
                                     const std::string& currentText)
{
    if (result == 0)
        return;
    if (result == -1)
    {
        Reset();
        return;
    }
    if (result == -2)
    {
        Assign(currentText);
        return;
    }
    if (result < 1 || static_cast<std::size_t>(result) > entries.size())
        return;
    const SelectableTarget& entry = entries[static_cast<std::size_t>(result - 1)];
    SetText(entry.mText);
    if (!mMgr.AssignParamByName(mParamName, entry.mName, mAttributes.mappingIndex, mAttributes.indirection))
        Reset();
    KLOG("gui", kLogNotice, "[param selector] update text to  ", GetText());
}

void ParamSelector::Assign(const std::string& currentText)
{
    const uint32_t slot = mMgr.GetCurrentSlot();
    if (currentText.empty() && slot == 0)
    {
        mMgr.AssignParamByName(mParamName, Names::kEmptyTarget, mAttributes.mappingIndex, mAttributes.indirection);
        SetText("");
        repaint();
    }
    mMgr.SelectPartOfSlot(slot);
    if (MacroContentPanel* panel = mMgr.GetMacroPanel())
        panel->mOpenEditViewPanel(static_cast<int>(slot));
    MappingWidgetParams::SetPair(mMgr, Names::kMacroAssignedParamIdChanged, -1, 0);
    const auto id = mMgr.FindSlotParamId(0, mParamName);
    if (!id)
        return;
    mMgr.SetMappingInProgress(true);
    int32_t selected = mMgr.SelectMappedParam(static_cast<int32_t>(*id), true);
    if (mMgr.IsMappedToMacro(*id))
    {
        mMgr.SetSelectedMappingParam(-1);
    }
    else if (mMgr.IsMappedToPlainParam(*id))
    {
        uint32_t target = 0;
        if (mMgr.GetMappedParam(*id, 0, target))
        {
            mMgr.SetSelectedMappingParam(static_cast<int32_t>(*id));
            selected = static_cast<int32_t>(target);
            mMgr.SetCurrentMapAssignTarget(static_cast<int32_t>(target));
        }
    }
    if (selected != -1)
        MappingWidgetParams::SetReservedFloat(mMgr, Names::kSelectedForMidiCCAssignment, static_cast<float>(selected));
}

void ParamSelector::Reset()
{
    KLOG("gui", kLogNotice, "[param selector] reset");
    SetText(Names::kNoTarget);
    mMgr.AssignParamByName(mParamName, Names::kNoTarget, mAttributes.mappingIndex, mAttributes.indirection);
}
} // namespace Korvane::WrapperLib
