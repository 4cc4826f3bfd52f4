#include "widgets/windows/ColorSelector.h"

#include <CLog.h>
#include <PathFunctions.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string DesktopColourFile()
{
    std::string folder;
    if (!GetSpecialFolder(kFolderDesktop, folder))
        return {};
    return (std::filesystem::path(folder) / "color.txt").string();
}
} // namespace

std::unique_ptr<ColorSelector> ColorSelector::CreateShown()
{
    auto selector = std::make_unique<ColorSelector>();
    selector->mColours = {{juce::Colour(0xffff0000), "MyColor"}};
    selector->mCurrentIndex = 0;
    selector->setVisible(true);
    selector->setContentNonOwned(&selector->mPicker, true);
    selector->setResizable(true, true);
    selector->setSize(400, 200);
    selector->mPicker.setSize(selector->getWidth(), 2 * selector->getHeight());
    selector->SelectColour();
    return selector;
}

ColorSelector::ColorSelector()
    : juce::DocumentWindow("Color Selector", juce::Colour(0xffffffff), juce::DocumentWindow::allButtons, true),
      mPicker(juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
                  juce::ColourSelector::showSliders,
              4, 7),
      mColourFilePath(DesktopColourFile())
{
    mPicker.addChangeListener(this);
    RegisterSignal("ColorChanged", DeclarativeUI::e_void_void, &mColorChanged);
}

ColorSelector::~ColorSelector()
{
    mPicker.removeChangeListener(this);
    clearContentComponent();
}

std::string ColorSelector::ColourFileText(const std::vector<ColourEntry>& entries)
{
    std::string text;
    for (const auto& entry : entries)
    {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%x", static_cast<unsigned>(entry.colour.getARGB()));
        text += entry.name + " : " + digits + "\n";
    }
    return text;
}

bool ColorSelector::WriteColourFile() const
{
    if (mColourFilePath.empty())
        return false;
    // Written beside the file and renamed over it: a reader never sees half a list.
    const std::string temporary = mColourFilePath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
        if (!out)
            return false;
        out << ColourFileText(mColours);
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, mColourFilePath, error);
    if (error)
    {
        KLOG("gui", kLogWarning, "Color selector: ", mColourFilePath, " not written: ", error.message());
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

void ColorSelector::SelectColour()
{
    if (mCurrentIndex < 0 || mCurrentIndex >= static_cast<int>(mColours.size()))
        return;
    const auto& entry = mColours[static_cast<std::size_t>(mCurrentIndex)];
    setName("Color Selector : " + juce::String::fromUTF8(entry.name.c_str()));
    mPicker.setCurrentColour(entry.colour, juce::sendNotification);
}

void ColorSelector::StepEntry(bool forward)
{
    const int count = static_cast<int>(mColours.size());
    if (count == 0)
        return;
    mCurrentIndex = ((mCurrentIndex < 0 ? 0 : mCurrentIndex) + (forward ? 1 : count - 1)) % count;
    SelectColour();
}

bool ColorSelector::keyStateChanged(bool)
{
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::backspaceKey))
        StepEntry(false);
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey))
        StepEntry(true);
    return true;
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (mCurrentIndex >= 0 && mCurrentIndex < static_cast<int>(mColours.size()))
        mColours[static_cast<std::size_t>(mCurrentIndex)].colour = mPicker.getCurrentColour();
    WriteColourFile();
    mColorChanged();
}

void ColorSelector::closeButtonPressed() { setVisible(false); }
} // namespace Korvane::JuceKorvaneLib
