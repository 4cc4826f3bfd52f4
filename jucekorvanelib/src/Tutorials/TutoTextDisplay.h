#pragma once
// The texts and images of the current tutorial step, one block under the other, each in one of
// the ten text styles.

#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoTextStyle.h"
#include "Tutorials/TutorialAction.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Layout element "tuto_text_display". Message thread only.
class TutoTextDisplay : public DeclarativeUI::SmartComponent
{
public:
    explicit TutoTextDisplay(const std::string& name) : SmartComponent(name) {}
    static std::unique_ptr<TutoTextDisplay> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);

    /// Replaces the texts and rebuilds the blocks.
    void SetTexts(std::vector<TutorialAction::TextEntry> texts);
    /// One child block per text; the display's height becomes their total. An empty text list
    /// leaves the blocks as they are.
    void RebuildContent();
    /// An image block's path below "bitmap/tutorials/"; empty for paths that would leave it.
    static std::string ConfinedImagePath(const std::string& text);

    void UpdateLayout() override { RebuildContent(); }

    std::vector<TutorialAction::TextEntry> mTexts;
    TutoTextStyle::Styles mStyles;
};
} // namespace Korvane::JuceKorvaneLib
