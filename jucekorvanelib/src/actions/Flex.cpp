#include "actions/Flex.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

Flex::Flex(const std::string& name) : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    mFlexBox.flexDirection = juce::FlexBox::Direction::row;
    mFlexBox.flexWrap = juce::FlexBox::Wrap::noWrap;
    mFlexBox.alignContent = juce::FlexBox::AlignContent::flexStart;
    mFlexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    mFlexBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;
}

Flex::~Flex()
{
    for (const auto& entry : GetChildEntries())
        if (entry.child != nullptr)
            entry.child->RemoveListener(this);
}

void Flex::PerformLayout()
{
    if (!mLayoutReady || mInLayout || (!isVisible() && !mIgnoreOwnVisibleState))
        return;
    mInLayout = true;
    mFlexBox.items.clearQuick();
    const bool horizontal = mFlexBox.flexDirection == juce::FlexBox::Direction::row ||
                            mFlexBox.flexDirection == juce::FlexBox::Direction::rowReverse;
    for (const auto& entry : GetChildEntries())
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr || (!child->isVisible() && !mIgnoreVisibleState))
            continue;
        const float width = (mFillWidth || entry.relW == 1.0) ? static_cast<float>(getWidth())
                                                              : static_cast<float>(child->getWidth());
        const float height = (mFillHeight || entry.relH == 1.0) ? static_cast<float>(getHeight())
                                                                : static_cast<float>(child->getHeight());
        juce::FlexItem item(*child);
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        if (child->mFlex >= 0)
        {
            // A growing child's main-axis size is left to the flex box.
            item.flexGrow = static_cast<float>(child->mFlex);
            item.width = horizontal ? juce::FlexItem::notAssigned : width;
            item.height = horizontal ? height : juce::FlexItem::notAssigned;
        }
        else
        {
            item.flexGrow = 0.0f;
            item.width = width;
            item.height = height;
        }
        mFlexBox.items.add(item);
    }
    mFlexBox.performLayout(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()),
                                                  static_cast<float>(getHeight())));
    ResizeDrawables();
    mInLayout = false;
}

void Flex::setVisible(bool shouldBeVisible)
{
    const bool changed = shouldBeVisible != isVisible();
    SmartComponent::setVisible(shouldBeVisible);
    if (changed)
        PerformLayout();
}

void Flex::InitAfterAllGUILoaded()
{
    mLayoutReady = true;
    PerformLayout();
}

void Flex::PropagateLayout()
{
    PerformLayout();
    for (const auto& entry : GetChildEntries())
        if (entry.child != nullptr)
            entry.child->PropagateLayout();
}

void Flex::AddChildComponent(SmartComponent* child)
{
    if (child != nullptr)
        child->AddListener(this);
    SmartComponent::AddChildComponent(child);
}

SmartComponent* Flex::TakeChildComponent(const std::string& name)
{
    if (SmartComponent* child = GetChildComponent(name, false))
        child->RemoveListener(this);
    return SmartComponent::TakeChildComponent(name);
}

void Flex::RemoveChildComponent(SmartComponent* child)
{
    if (child != nullptr)
        child->RemoveListener(this);
    SmartComponent::RemoveChildComponent(child);
}

void Flex::DeleteChildComponent(SmartComponent* child)
{
    if (child != nullptr)
        child->RemoveListener(this);
    SmartComponent::DeleteChildComponent(child);
}

void Flex::RemoveAllChildComponents()
{
    while (!GetChildEntries().empty())
        DeleteChildComponent(GetChildEntries().front().child.get());
}

void Flex::onSmartComponentShown(SmartComponent*, bool)
{
    if (!mIgnoreVisibleState)
        PerformLayout();
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
