#include "hardware/ModalProgressBar.h"

#include "widgets/indicators/ProgressBar.h"

#include <CException.h>

#include <algorithm>
#include <cmath>

namespace Korvane::QuartonyxEditor
{
ModalProgressBar::ModalProgressBar(const std::string& name) : SmartComponent(name)
{
    setVisible(false);
}

void ModalProgressBar::UpdateAfterChildrenLoading()
{
    const auto& children = GetChildEntries();
    if (children.empty() || children[0].child == nullptr)
        KORVANE_THROW("HwCalibrator requires its first component to be the message display.");
    auto* bar = children.size() > 1 ? dynamic_cast<JuceKorvaneLib::ProgressBar*>(children[1].child.get()) : nullptr;
    if (bar == nullptr)
        KORVANE_THROW("HwCalibrator requires its second component to be the progress bar.");
    mMessageDisplay = children[0].child.get();
    mProgressBar = bar;
}

void ModalProgressBar::SetProgress(bool visible, const std::string& text, float value)
{
    if (visible)
        Open();
    else
        Close();
    mValue = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
    mMessageText = text;
    if (mProgressBar != nullptr)
    {
        mProgressBar->mOwnProgress = mValue;
        mProgressBar->Start(false, {});
        mProgressBar->repaint();
    }
    if (mMessageDisplay != nullptr)
    {
        mMessageDisplay->SetText(text);
        mMessageDisplay->repaint();
    }
}
} // namespace Korvane::QuartonyxEditor
