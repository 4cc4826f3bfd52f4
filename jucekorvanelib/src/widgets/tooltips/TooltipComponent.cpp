#include "widgets/tooltips/TooltipComponent.h"

#include <Resources.h>

#include <cmath>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

TooltipComponent::TooltipComponent(const std::string& name) : OpenGLRenderedSmartComponent(name)
{
    mRoundedCorners = All;
    const std::string marker = Resources::GetInstance()->GetProgramDataFolder() + "/Korvane/tooltipmode.txt";
    mTooltipMode = std::ifstream(marker).good();
}

TooltipComponent::~TooltipComponent()
{
    stopTimer();
    // The content components belong to the layout: take them back out of the bubble.
    for (auto& entry : mContentCache)
        if (entry.second.content != nullptr && entry.second.content->getParentComponent() == this)
            removeChildComponent(entry.second.content);
}

void TooltipComponent::SetContent(SmartComponent* content)
{
    if (mContent != nullptr && mContent != content)
        mContent->setVisible(false);
    if (content == nullptr)
    {
        mContent = mNameChild = mValueChild = nullptr;
        return;
    }
    const std::string key = content->GetComponentName();
    auto found = mContentCache.find(key);
    if (found == mContentCache.end())
    {
        CachedContent cached;
        cached.content = content;
        cached.nameChild = content->GetChildComponent(key + "_param_name", true);
        cached.valueChild = content->GetChildComponent(key + "_param_value", true);
        addChildComponent(content);
        found = mContentCache.emplace(key, cached).first;
    }
    if (found->second.content == nullptr)
    {
        // The cached component has gone with its layout.
        mContentCache.erase(found);
        mContent = mNameChild = mValueChild = nullptr;
        return;
    }
    mContent = found->second.content;
    mNameChild = found->second.nameChild;
    mValueChild = found->second.valueChild;
    mContent->setVisible(true);
}

void TooltipComponent::SetInfos(const std::vector<SParamTooltipInfo>& infos)
{
    if (infos.empty())
        return;
    const SParamTooltipInfo* entry = &infos.front();
    for (const auto& info : infos)
        if (info.flag)
        {
            entry = &info;
            break;
        }
    if (mContent != nullptr)
    {
        setSize(mContent->getWidth(), mContent->getHeight());
        if (mNameChild != nullptr)
            mNameChild->SetText(entry->name);
        if (mValueChild != nullptr)
            mValueChild->SetText(entry->text);
        if (mTarget != nullptr)
            mAnchor = mTarget->GetPopupPosition();
        UpdatePosition();
        SetText("");
        mBackgroundColour = juce::Colour(0x00FFFFFFu);
        repaint();
        return;
    }
    mBackgroundColour = mBubbleColour;
    SetTextColour(entry->colour.getARGB() == 0x00FFFFFFu ? mDefaultTextColour : entry->colour);
    std::string text = entry->text;
    if (mTooltipMode && !entry->valueText.empty())
        text += " [" + entry->paramName + ":" + entry->valueText + "]";
    if (text == mShownText)
        return;
    mShownText = text;
    const float h = static_cast<float>(getHeight());
    mBubbleHeight = h;
    mArrowInset = mArrowWidth = h * 0.33333334f;
    const float textWidth = std::trunc(std::ceil(mFont.getStringWidthFloat(juce::String(text))));
    const float width = std::max(2.0f * h, 0.7f * h + textWidth);
    setSize(static_cast<int>(width + mArrowWidth), static_cast<int>(h));
    if (mSideFree)
        mOnLeft = mSideFree = false;
    UpdatePosition();
    const float corner = 0.15f * h;
    mCornerSize = (mRelW > 0.0f && getWidth() > 0) ? corner / (mRelW * static_cast<float>(getWidth())) : corner;
    SetText(text);
    repaint();
}

void TooltipComponent::UpdatePosition()
{
    juce::Component* parent = getParentComponent();
    juce::Rectangle<int> r;
    if (mTarget != nullptr)
        r = mTarget->isTransformed() ? mTarget->getBounds().transformedBy(mTarget->getTransform()) : mTarget->getBounds();
    const bool anchored = mAnchor.x != kUnset || mAnchor.y != kUnset;
    if (anchored && mTarget != nullptr && parent != nullptr)
    {
        if (mContent != nullptr)
        {
            const auto p = parent->getLocalPoint(mTarget, mAnchor);
            int x = p.x + static_cast<int>(mRightOffset);
            const int y = p.y - getHeight() / 2;
            if (x + getWidth() > parent->getWidth())
                x = p.x + static_cast<int>(mLeftOffset) - (mTarget->getWidth() + getWidth());
            setTopLeftPosition(x, y);
        }
        else
        {
            const auto q = parent->getLocalPoint(mTarget, juce::Point<int>());
            const float zoom = GetZoomFactor();
            setTopLeftPosition(q.x + static_cast<int>(static_cast<float>(mAnchor.x) * zoom),
                               q.y + static_cast<int>(static_cast<float>(mAnchor.y) * zoom));
        }
        return;
    }
    if (parent == nullptr)
        return;
    const juce::Point<int> a = mTarget != nullptr ? parent->getLocalPoint(mTarget, juce::Point<int>()) : r.getPosition();
    const int yc = a.y + r.getHeight() / 2 + static_cast<int>(mVerticalOffset);
    const int y = yc - getHeight() / 2;
    bool left = mOnLeft;
    int x = a.x + r.getWidth() + 5 + static_cast<int>(mRightOffset);
    if (!left)
    {
        if (x + getWidth() > parent->getWidth())
            left = true;
        else if (mTarget != nullptr && mTarget->mTooltipOnLeft)
        {
            // Asked for the left side although it fits on the right: placed from the right edge.
            mOnLeft = true;
            setTopLeftPosition(x + static_cast<int>(mLeftOffset) - getWidth(), y);
            return;
        }
    }
    if (left)
    {
        mOnLeft = true;
        x = a.x - 5 + static_cast<int>(mLeftOffset) - getWidth();
    }
    setTopLeftPosition(x, y);
}

void TooltipComponent::PaintContent(juce::Graphics& g)
{
    if (mContent != nullptr)
    {
        SmartComponent::PaintContent(g);
        return;
    }
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float b = mBubbleHeight, i = mArrowInset, a = mArrowWidth;
    const float x0 = mOnLeft ? 0.0f : a;
    juce::Path path;
    path.addRoundedRectangle(x0, 0.0f, W - a, H, GetAbsoluteRadius());
    if (mOnLeft)
        path.addTriangle(W, b / 2.0f, W - a, b - i, W - a, i);
    else
        path.addTriangle(0.0f, b / 2.0f, a, b - i, a, i);
    g.setColour(mBackgroundColour);
    g.fillPath(path);
    g.setColour(GetTextColour());
    g.setFont(mFont);
    g.drawText(juce::String(GetText()), juce::Rectangle<float>(x0, 0.0f, W - a, H), juce::Justification::centred,
               true);
}

} // namespace Korvane::JuceKorvaneLib
