// The editor of the destinations one source modulates: its rows, destination groups and the
// signals that let a layout highlight the edited destinations.

#include "widgets/modulation/ModulationEditors.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/ButtonControlled.h"
#include "widgets/lists/ZoomableComponent.h"
#include "widgets/sliders/ISlider.h"

#include <xml/XMLUtils.h>
#include <math/ArithmeticExpression.h>

#include <climits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
std::optional<int32_t> SwitchOf(const DestinationModulationInfo& info)
{
    return info.switchId != -1 ? std::optional<int32_t>(info.switchId) : std::nullopt;
}

std::string TrimmedText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

int ReadPlainInt(const rapidxml::xml_node<char>& node, const std::string& name, int defaultValue,
                 const SShared& shared)
{
    return XMLUtils::ReadIntAttribute(name, &node, nullptr, defaultValue, shared.mNumericConstants, INT_MAX);
}

void CollectZoomables(const SmartComponent& parent, std::vector<juce::Component::SafePointer<SmartComponent>>& out)
{
    for (const auto& entry : parent.GetChildEntries())
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr)
            continue;
        if (dynamic_cast<ZoomableComponent*>(child) != nullptr)
            out.emplace_back(child);
        CollectZoomables(*child, out);
    }
}
} // namespace

DestinationEditorBase::DestinationEditorBase(const rapidxml::xml_node<char>* node, const std::string& name,
                                             const ModulationEditorAttributes& editor, SShared& shared)
    : ModulationEditor(name, editor), ISmartComponentListener(name + "_Listener"), mShared(&shared)
{
    const auto* style = node != nullptr ? UIBuilderUtils::GetPredefinedStyleOf(*node, shared) : nullptr;
    mOffsetX = XMLUtils::ReadIntAttribute("offset-x-from-source", node, style, 0, shared.mNumericConstants, INT_MAX);
    for (const auto& piece : XMLUtils::GetAttributeList("dest-names", node, style, shared.mStringConstants, ","))
        mDestNames.push_back(TrimmedText(piece));
    mSourceEditorName = XMLUtils::GetAttributeString("source-editor-name", node, style, shared.mStringConstants);
    // "content" elements may come from the layout's loops and conditions.
    if (node != nullptr)
        UIBuilderUtils::PreprocessNode(*node, shared, "content", 7,
                                       [&](const rapidxml::xml_node<char>& content) { BuildDestGroups(content, shared); }, 0);
    RegisterSignal("AmountIsHovered", e_void_int_int, &mAmountIsHovered);
    RegisterSignal("DestIsEdited", e_void_int_int, &mDestIsEdited);
    RegisterSignal("GrouptIsEdited", e_void_int_int, &mGroupIsEdited);
    RegisterSignal("DestSwitchModId", e_void_int_int, &mDestSwitchModId);
    if (!mDestNames.empty() && mDestNames.size() < mNbDest)
        KORVANE_THROW("[SegmentsDestinationQuickEditPopup] dest-names: Must declare " + std::to_string(mNbDest)
                      + " destination names. Only " + std::to_string(mDestNames.size())
                      + " destination names are declared");
    RegisterSlot<void(const std::string&, int)>("SetDestName", e_void_string_int,
                                                [this](const std::string& text, int index) { SetDestName(text, index); });
}

DestinationEditorBase::~DestinationEditorBase() = default;

void DestinationEditorBase::BuildDestGroups(const rapidxml::xml_node<char>& content, const SShared& shared)
{
    unsigned running = 0;
    for (const auto* group = content.first_node("dest-group"); group != nullptr;
         group = group->next_sibling("dest-group"))
    {
        const auto id = static_cast<uint8_t>(
            XMLUtils::ReadUIntAttribute("id", group, nullptr, running, shared.mNumericConstants, 255));
        mGroups[id] = XMLUtils::GetAttributeString("name", group, nullptr, shared.mStringConstants);
        std::vector<uint32_t> dests;
        for (const auto& piece : XMLUtils::GetAttributeList("dests", group, nullptr, shared.mStringConstants, ","))
        {
            const std::string text = TrimmedText(piece);
            if (text.empty())
                continue;
            const double value = ArithmeticExpression::Evaluate(text, shared.mNumericConstants);
            if (value >= 0.0 && value <= 4294967295.0)
                dests.push_back(static_cast<uint32_t>(value));
        }
        for (int pair = 1;; ++pair)
        {
            const std::string suffix = pair == 1 ? std::string() : std::to_string(pair);
            const int from = ReadPlainInt(*group, "dest-from" + suffix, -1, shared);
            const int to = ReadPlainInt(*group, "dest-to" + suffix, -1, shared);
            if (from < 0 || to <= from)
                break;
            for (int d = from; d <= to; ++d)
                dests.push_back(static_cast<uint32_t>(d));
        }
        const int parent = ReadPlainInt(*group, "parent", -1, shared);
        for (uint32_t d : dests)
        {
            mGroupsOfDest[d].insert(id);
            if (parent >= 0)
                mGroupsOfDest[d].insert(static_cast<uint8_t>(parent % 256));
        }
        running = static_cast<unsigned>(id) + 1;
    }
}

std::set<uint8_t> DestinationEditorBase::GetGroupsOf(uint32_t destination) const
{
    const auto found = mGroupsOfDest.find(destination);
    return found != mGroupsOfDest.end() ? found->second : std::set<uint8_t>();
}

void DestinationEditorBase::UpdateAfterChildrenLoading()
{
    ModulationEditor::UpdateAfterChildrenLoading();
    const std::string& n = GetComponentName();
    for (int c = 1;; ++c)
    {
        const std::string row = n + " Dest " + std::to_string(c);
        SmartComponent* container = GetChildComponent(row + " Container", true);
        if (container == nullptr)
            break;
        SmartComponent* text = container->GetChildComponent(row + " Text", false);
        auto* amount = dynamic_cast<ISlider*>(container->GetChildComponent(row + " Amount", false));
        if (text == nullptr || amount == nullptr)
            KORVANE_THROW("[DestinationEditorBase] must define a Text component and an Amount Slider");
        amount->AddListener(this);
        mRows.push_back({container, text, amount,
                         dynamic_cast<ButtonControlled*>(container->GetChildComponent(row + " OffOn", false))});
    }
    mGlobalOffOn = dynamic_cast<ButtonControlled*>(GetChildComponent(n + " OffOn", true));
    CollectZoomables(*this, mZoomables);
    if (mDestNames.size() != mNbDest)
        KORVANE_THROW("[DestinationEditorBase] wrong number of destination names defined");
}

void DestinationEditorBase::InitAfterAllGUILoaded()
{
    ModulationEditor::InitAfterAllGUILoaded();
    SmartComponent* found = mShared != nullptr ? mShared->FindComponent(mSourceEditorName) : nullptr;
    mSourceEditor = dynamic_cast<SourceEditorBase*>(found) != nullptr ? found : nullptr;
}

SourceEditorBase* DestinationEditorBase::GetSourceEditor() const
{
    return dynamic_cast<SourceEditorBase*>(mSourceEditor.getComponent());
}

void DestinationEditorBase::SetDestName(const std::string& name, int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mDestNames.size())
        mDestNames[static_cast<std::size_t>(index)] = name;
    else
        KLOG("gui", kLogError, "[SegmentsDestinationQuickEditPopup] Slot SetDestNameused with an invalid index ",
             index);
}

void DestinationEditorBase::RefreshAndShow()
{
    if (mRows.empty())
        return;
    mShown = GetDestinationsOfSource(mCurrentIndex);
    if (mShown.empty())
    {
        Close();
        return;
    }
    if (mShown.size() > mRows.size())
        mShown.resize(mRows.size());
    for (std::size_t i = 0; i < mShown.size(); ++i)
    {
        const Row& row = mRows[i];
        const DestinationModulationInfo& info = mShown[i];
        if (auto* container = row.container.getComponent())
            container->Open();
        if (auto* text = row.text.getComponent())
        {
            text->SetText(info.destName);
            text->repaint();
        }
        if (auto* bar = row.amount.getComponent())
            bar->SetParamIdForIndex(0, static_cast<uint32_t>(info.amountId), true);
        // A row without a switch keeps no switch of the source listed there before.
        if (auto* button = row.offOn.getComponent())
        {
            const bool hasSwitch = info.switchId != -1;
            button->SetParamIdForIndex(0, hasSwitch ? static_cast<uint32_t>(info.switchId) : IViewControlled::kNoParam,
                                       hasSwitch);
            button->setVisible(hasSwitch);
        }
    }
    if (auto* button = mGlobalOffOn.getComponent())
        if (const int32_t offOn = GetSourceOffOnParam(mCurrentIndex); offOn != -1)
            button->SetParamIdForIndex(0, static_cast<uint32_t>(offOn), true);
    for (std::size_t i = mShown.size(); i < mRows.size(); ++i)
        if (auto* container = mRows[i].container.getComponent())
            container->Close();
    int x = mOwnerBounds.getX() + static_cast<int>(static_cast<float>(mOffsetX) * GetZoomFactor());
    const int parentWidth = getParentComponent() != nullptr ? getParentComponent()->getWidth() : x + getWidth();
    x = x < 0 ? 0 : std::max(0, std::min(x, parentWidth - getWidth()));
    setTopLeftPosition(x, mOwnerBounds.getBottom());
    for (const auto& zoomable : mZoomables)
        if (auto* z = dynamic_cast<ZoomableComponent*>(zoomable.getComponent()))
            z->AdaptToAttachedComponent();
    Open();
}

void DestinationEditorBase::EmitGroupsOf(uint32_t destination)
{
    for (uint8_t group : GetGroupsOf(destination))
        mGroupIsEdited(1, group);
}

void DestinationEditorBase::ClearGroups()
{
    for (const auto& [id, name] : mGroups)
        mGroupIsEdited(0, id);
}

void DestinationEditorBase::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible)
        for (const auto& info : mShown)
        {
            mDestIsEdited(1, static_cast<int>(info.destIndex));
            mDestSwitchModId(info.amountId, static_cast<int>(info.destIndex));
            EmitGroupsOf(info.destIndex);
        }
    else
    {
        for (uint32_t d = 0; d < mNbDest; ++d)
            mDestIsEdited(0, static_cast<int>(d));
        ClearGroups();
    }
    for (const auto& info : mShown)
        mAmountIsHovered(0, static_cast<int>(info.destIndex));
    if (auto* editor = GetSourceEditor())
        for (const auto& info : mShown)
        {
            if (shouldBeVisible)
                editor->ShowAmountOnDestinations(info.destIndex, static_cast<uint8_t>(mCurrentIndex), info.amountId,
                                                 SwitchOf(info));
            else
                editor->HideAmountOnDestinations(info.destIndex);
        }
    ModulationEditor::setVisible(shouldBeVisible);
}

void DestinationEditorBase::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    AmountBarHovered(component, true);
}

void DestinationEditorBase::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    AmountBarHovered(component, false);
}

void DestinationEditorBase::AmountBarHovered(SmartComponent* bar, bool entered)
{
    ClearGroups();
    SourceEditorBase* editor = GetSourceEditor();
    for (std::size_t i = 0; i < mShown.size(); ++i)
    {
        const auto& info = mShown[i];
        const bool hit = i < mRows.size() && mRows[i].amount.getComponent() == bar;
        if (hit)
        {
            mAmountIsHovered(entered ? 1 : 0, static_cast<int>(info.destIndex));
            EmitGroupsOf(info.destIndex);
        }
        if (editor == nullptr)
            continue;
        if (hit && entered)
            editor->ShowAmountOnDestinations(info.destIndex, static_cast<uint8_t>(mCurrentIndex), info.amountId,
                                                 SwitchOf(info));
        else
            editor->HideAmountOnDestinations(info.destIndex);
    }
}
} // namespace Korvane::JuceKorvaneLib
