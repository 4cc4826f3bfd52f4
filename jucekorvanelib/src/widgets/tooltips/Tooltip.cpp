#include "widgets/tooltips/Tooltip.h"

namespace Korvane::JuceKorvaneLib
{

Tooltip::Tooltip()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(true, false);
}

Tooltip::~Tooltip() { stopTimer(); }

void Tooltip::ShowText(juce::Component* target, const std::string& text)
{
    mText = text;
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    attributed.append(juce::String::fromUTF8(text.c_str()), juce::Font(14.0f));
    mLayout.createLayoutWithBalancedLineLengths(attributed, 256.0f, 10000000.0f);
    // A bubble placed inside a component shows there; a free one is a window of its own.
    if (getParentComponent() == nullptr && !isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    if (target != nullptr)
        setPosition(target, 15, 10);
    setAlpha(1.0f);
    setVisible(true);
    toFront(false);
    repaint();
}

void Tooltip::HideAfter(int delayMs)
{
    mHideDeadline = delayMs > 0 ? mClock() + static_cast<uint32_t>(delayMs) : 0;
    if (!isTimerRunning())
        startTimer(kCheckMs);
}

void Tooltip::getContentSize(int& width, int& height)
{
    width = static_cast<int>(mLayout.getWidth()) + 16;
    height = static_cast<int>(mLayout.getHeight()) + 16;
}

void Tooltip::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::textColourId));
    mLayout.draw(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void Tooltip::mouseDown(const juce::MouseEvent&)
{
    mHideDeadline = 0;
    if (!isTimerRunning())
        startTimer(kCheckMs);
}

void Tooltip::timerCallback()
{
    if (mHideDeadline == 0 || mClock() < mHideDeadline)
        return;
    stopTimer();
    mHideDeadline = 0;
    if (isVisible())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, kFadeMs);
    setVisible(false);
}

} // namespace Korvane::JuceKorvaneLib
