#include "GUI/JucedViewComp.h"

#include <CLog.h>

#include "GUI/JucedBaseView.h"

#include <algorithm>
#include <climits>

namespace Korvane::WrapperLib
{
class JucedViewComp::SizeUpdaterTimer : public juce::Timer
{
public:
    explicit SizeUpdaterTimer(JucedViewComp& root) : mRoot(root) {}
    void timerCallback() override
    {
        // Slots of the layout run from here: no exception leaves the timer.
        try
        {
            mRoot.RefreshSize();
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "Refreshing the editor size failed: ", e.what());
        }
        catch (...)
        {
            KLOG("gui", kLogError, "Refreshing the editor size failed with an unknown exception");
        }
    }

private:
    JucedViewComp& mRoot;
};

JucedViewComp::JucedViewComp()
{
    setName(kComponentName);
    setWantsKeyboardFocus(true);
}

JucedViewComp::~JucedViewComp()
{
    mSizeUpdater.reset();
}

void JucedViewComp::SetBaseView(JucedBaseView* view)
{
    mBaseView = view;
    if (view != nullptr)
    {
        mSizeUpdater = std::make_unique<SizeUpdaterTimer>(*this);
        mSizeUpdater->startTimer(100);
        BaseViewLoaded();
    }
    else
        mSizeUpdater.reset();
}

void JucedViewComp::SetInstrumentSplash(const std::string& instrumentName)
{
    CurrentGuiVariation(instrumentName.empty() ? std::string() : "images/instrument_splash/" + instrumentName + ".jpg");
}

int JucedViewComp::GetSpaceBelowOnScreen() const
{
    const int minimum = 1150;
    if (mBaseView != nullptr && mBaseView->isVisible())
    {
        const auto topLeft = localPointToGlobal(juce::Point<int>());
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft);
        if (display == nullptr)
            return INT_MAX;
        const int space = display->userArea.getBottom() - mBaseView->getScreenY();
        return std::max(space, minimum);
    }
    return minimum;
}

void JucedViewComp::RefreshSize()
{
    const int requested = mRequestedHeight > 0 ? mRequestedHeight : getHeight();
    const int limit = std::min(requested, GetSpaceBelowOnScreen());
    const bool optimisable = limit > getHeight();
    if (optimisable != mOptimisable)
    {
        mOptimisable = optimisable;
        CanOptimizeSize(optimisable ? 1 : 0);
    }
    if (mSizeRefresh)
    {
        mSizeRefresh = false;
        setBounds(getX(), getY(), getWidth(), limit);
    }
    if (mRepaintOnRefresh)
        repaint();
}

bool JucedViewComp::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        UpOrDownArrowKeyPressed(code == juce::KeyPress::upKey ? 1 : 0);
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        LeftOrRightArrowKeyPressed(code == juce::KeyPress::rightKey ? 1 : 0);
        return true;
    }
    return false;
}

void JucedViewComp::resized()
{
    if (mRequestedHeight == 0)
        mRequestedHeight = getHeight();
    if (!mResizing)
        ResizeEditorView();
}

void JucedViewComp::ResizeEditorView()
{
    if (mBaseView == nullptr)
        return;
    mResizing = true;
    mBaseView->ResizeToContent(getWidth(), getHeight());
    mResizing = false;
}
} // namespace Korvane::WrapperLib
