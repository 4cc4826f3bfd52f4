#pragma once
// The tooltip bubble of a view: one line of text in a speech bubble whose arrow points at the
// hovered component, or a custom content component shown in its place.

#include "DeclarativeUI/SParamTooltipInfo.h"
#include "graphics/OpenGLRenderedSmartComponent.h"

#include <juce_events/juce_events.h>

#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Painted by code and rendered through the OpenGL path of its base. The tooltip managers set
/// the target, the anchor, the offsets and the side, then call UpdatePosition; the owner shows
/// and hides it. With the developer marker file "Korvane/tooltipmode.txt" in the program-data
/// folder each text also names the parameter and its normalised value. Message thread only.
class TooltipComponent : public OpenGLRenderedSmartComponent, public juce::Timer
{
public:
    using SParamTooltipInfo = DeclarativeUI::SParamTooltipInfo;
    static constexpr int kUnset = 2147483647;

    explicit TooltipComponent(const std::string& name);
    ~TooltipComponent() override;

    /// Shows `content` (a component prepared once and cached by its name, with its children
    /// "<name>_param_name" and "<name>_param_value") in place of the bubble; null: the bubble.
    void SetContent(SmartComponent* content);
    /// Shows the preferred entry (else the first): in the content's children, or as the
    /// bubble's text sized to it. The same text twice changes nothing.
    void SetInfos(const std::vector<SParamTooltipInfo>& infos);
    /// Places the tooltip beside its target in the parent's coordinates.
    void UpdatePosition();

    void PaintContent(juce::Graphics& g) override;
    void timerCallback() override { stopTimer(); }

    juce::Colour mDefaultTextColour {0xFFFFFFFF};
    juce::Colour mBubbleColour {0xFF000000};
    float mBubbleHeight = 0.0f;
    float mArrowInset = 0.0f;
    float mArrowWidth = 0.0f;
    std::string mShownText;
    /// The hovered component the tooltip belongs to (not owned).
    juce::Component::SafePointer<SmartComponent> mTarget;
    /// The target's popup position; both coordinates kUnset when unset.
    juce::Point<int> mAnchor {kUnset, kUnset};
    bool mOnLeft = false;
    /// The next text tooltip chooses its side again.
    bool mSideFree = true;
    float mLeftOffset = 0.0f;
    float mRightOffset = 0.0f;
    float mVerticalOffset = 0.0f;
    bool mTooltipMode = false;

    SmartComponent* GetContent() const { return mContent.getComponent(); }

private:
    /// Content components belong to the layout and may go before the bubble.
    struct CachedContent
    {
        juce::Component::SafePointer<SmartComponent> content;
        juce::Component::SafePointer<SmartComponent> nameChild;
        juce::Component::SafePointer<SmartComponent> valueChild;
    };
    std::unordered_map<std::string, CachedContent> mContentCache;
    juce::Component::SafePointer<SmartComponent> mContent;
    juce::Component::SafePointer<SmartComponent> mNameChild;
    juce::Component::SafePointer<SmartComponent> mValueChild;
};

} // namespace Korvane::JuceKorvaneLib
