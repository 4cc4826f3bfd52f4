#pragma once
// The layer of the sound-design tips that dims the panel except where the tips are.
#include "DeclarativeUI/ISmartComponentListener.h"
#include "graphics/OpenGLRenderedSmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class HighlightContainer;

/// "highlight_overlay", named "Highlight Overlay": dims its area in its background colour except
/// over the highlight containers that have a region and are on screen, and over the components
/// named in "leds". Containers and LEDs that are deleted leave its lists. Message thread only.
class HighlightOverlay : public OpenGLRenderedSmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kName = "Highlight Overlay";

    HighlightOverlay(const std::string& name, std::vector<std::string> ledNames);
    ~HighlightOverlay() override;

    static std::unique_ptr<HighlightOverlay> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);

    void AddHighlightContainer(HighlightContainer* container);
    /// Removes from `area` (overlay coordinates) what stays undimmed.
    void SubtractHighlightedAreas(juce::RectangleList<int>& area) const;
    const std::vector<std::string>& GetLedNames() const { return mLedNames; }
    std::size_t GetContainerCount() const { return mContainers.size(); }

    // SmartComponent
    /// Finds the LEDs; throws CException for a name that names no component.
    void InitAfterAllGUILoaded() override;
    void PaintContent(juce::Graphics& g) override;
    void Open() override;
    void Close() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    std::vector<HighlightContainer*> mContainers;
    std::vector<DeclarativeUI::SmartComponent*> mLeds;
    std::vector<std::string> mLedNames;
};

} // namespace Korvane::JuceKorvaneLib
