#include "Tutorials/TutoTextDisplay.h"

#include <CLog.h>
#include <GuiSharedConstants.h>

#include <cmath>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
std::unique_ptr<TutoTextDisplay> TutoTextDisplay::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    auto display = std::make_unique<TutoTextDisplay>(name);
    display->mStyles = TutoTextStyle::Read(node, shared, false);
    return display;
}

void TutoTextDisplay::SetTexts(std::vector<TutorialAction::TextEntry> texts)
{
    mTexts = std::move(texts);
    RebuildContent();
}

std::string TutoTextDisplay::ConfinedImagePath(const std::string& text)
{
    const std::filesystem::path path(text);
    if (text.empty() || path.is_absolute() || text.find('\\') != std::string::npos)
        return {};
    for (const auto& part : path)
        if (part == "..")
            return {};
    return "bitmap/tutorials/" + text;
}

void TutoTextDisplay::RebuildContent()
{
    if (mTexts.empty())
        return;
    RemoveAllChildComponents();
    const float zoom = GetZoomFactor();
    const int width = getWidth();
    int y = 0;
    for (std::size_t k = 0; k < mTexts.size(); ++k)
    {
        const TutorialAction::TextEntry& entry = mTexts[k];
        const std::string styleName = TextStyleIndexToName.at(entry.style);
        const TutoTextStyle& style = mStyles[static_cast<std::size_t>(entry.style)];
        auto block = std::make_unique<SmartComponent>("TutoTextDisplay_" + styleName + "_" + std::to_string(k));
        int height = 0;
        if (styleName == "image")
        {
            const std::string image = ConfinedImagePath(entry.text);
            if (image.empty())
                KLOG("gui", kLogError, "TutoTextDisplay [RebuildContent] image path refused: ", entry.text);
            else if (block->SetImage("bg-image", image, true))
            {
                const juce::Image picture = block->GetImage("bg-image");
                // A missing image takes no room (its width would divide the height).
                if (picture.getWidth() > 0)
                    height = static_cast<int>(static_cast<double>(picture.getHeight()) * width / picture.getWidth());
            }
        }
        else
        {
            const juce::Font font = style.FontAt(style.fontSize * zoom);
            const float textHeight = MeasureTutoTextHeight(entry.text, font, static_cast<float>(width),
                                                           juce::Justification::horizontallyCentred);
            height = static_cast<int>(textHeight + style.textY * 2.0f * zoom);
            block->SetText(entry.text);
            block->SetFont(font);
            block->mJustification = juce::Justification::centred;
            block->mMultiline = true;
            block->mTextColour = style.colour;
            block->mTextCase = style.uppercase ? 1 : 0;
        }
        block->setBounds(0, y, width, height);
        addAndMakeVisible(*block);
        AddChildComponent(std::move(block));
        y += height;
    }
    setSize(width, y);
}
} // namespace Korvane::JuceKorvaneLib
