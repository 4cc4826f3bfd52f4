#pragma once
// The "group_dispatcher" and "view_linked_group" actions: parameters sorted into up to four
// user groups, shown on their components' borders, and parameters that follow the others of
// their group.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{

/// Nodes of one discrete parameter each (its item index is the node's group: 0 none, 1 to 4)
/// and the components that stand for it. A click on a node's component puts the node into the
/// current group or takes it out; borders show the groups; the signals tell which groups are
/// empty. Node parameters have at most five items. Message thread only.
class GroupDispatcher : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Signals,
                        public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    /// Groups 0 (none) to 4.
    static constexpr int kGroupCount = 5;
    static constexpr uint32_t kUngroupedColour = 0xff5e5e62;
    static constexpr uint32_t kEditModeColour = 0xffffffff;

    struct SNode
    {
        uint32_t paramId = kNoParam;
        std::vector<SmartComponent*> components;
    };

    GroupDispatcher(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds, std::vector<SNode> nodes);
    ~GroupDispatcher() override;

    static std::unique_ptr<GroupDispatcher> Create(const Node& node, const std::string& title,
                                                   DeclarativeUI::SShared& shared);
    static void Register();
    /// The border colour of a group (1 to 4; anything else: the ungrouped colour).
    static juce::Colour GroupColour(int group);

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    /// A node component that goes is dropped from its node.
    void onSmartComponentDeleted(SmartComponent* component) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void RefreshComponents();
    void RefreshEmptyness();

    int GetGroupOfNode(std::size_t index);
    int GetGroupCount(int group) const;
    int GetCurrentGroup() const { return mCurrentGroup; }
    bool IsEditMode() const { return mEditMode; }
    const std::vector<SNode>& GetNodes() const { return mNodes; }

private:
    void UpdateBorder(SmartComponent& component, float width) const;
    void ClearGroup(int group);
    /// The counter of a group; null (and logged) outside 0 to 4.
    int32_t* Counter(int group);

    std::vector<SNode> mNodes;
    std::array<int32_t, kGroupCount> mGroupCounts {};
    int32_t mCurrentGroup = 0;
    bool mEditMode = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mGroupChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSelectGroup;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mGroupIsEmpty;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mGroupIsNonEmpty;
    float mGroupedBorderWidth = -1.0f;
    float mUngroupedBorderWidth = 2.0f;
    /// Counts the full recounts, so that a click knows whether its change was recounted.
    uint32_t mRecounts = 0;
};

/// Parameters carrying group numbers ("ChangeGroupValue"): when one changes, the others of its
/// group (other than 0) take the same value (copy mode) or move by the same amount (offset mode,
/// each keeping its unlimited position so that distances survive the ends). A held modifier
/// ("suspend-link") or the slot "SuspendLinks" suspends the links. Message thread only.
class ViewLinkedGroup : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;

    enum class Mode
    {
        Copy = 0,
        Offset = 1
    };
    /// 0 none, 1 alt, 2 ctrl/cmd, 3 shift.
    enum class SuspendKey
    {
        None = 0,
        Alt = 1,
        CtrlCmd = 2,
        Shift = 3
    };

    ViewLinkedGroup(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);
    ~ViewLinkedGroup() override;

    static std::unique_ptr<ViewLinkedGroup> Create(const Node& node, const std::string& title,
                                                   DeclarativeUI::SShared& shared);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    /// The modifier keys the suspension looks at (the toolkit's current ones by default).
    void SetModifierSource(std::function<juce::ModifierKeys()> source) { mModifiers = std::move(source); }
    Mode GetMode() const { return mMode; }
    const std::vector<std::pair<uint32_t, int32_t>>& GetLinks() const { return mLinks; }
    /// The stored (unlimited) position of a parameter in offset mode; 0 when none.
    float GetLastValue(uint32_t paramId) const;

private:
    bool SuspendKeyHeld() const;

    Mode mMode = Mode::Copy;
    std::vector<std::pair<uint32_t, int32_t>> mLinks;
    std::vector<std::pair<uint32_t, float>> mLastValues;
    bool mUpdating = false;
    SuspendKey mSuspendKey = SuspendKey::None;
    bool mLinksSuspended = false;
    std::function<juce::ModifierKeys()> mModifiers;
};

} // namespace Korvane::JuceKorvaneLib
