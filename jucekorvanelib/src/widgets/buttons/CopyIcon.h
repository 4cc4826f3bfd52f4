#pragma once
// The icon beside a copyable element with which the user copies one element onto another.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The "copyicon": a glyph over a circle, both coloured by the element's status (slot
/// "UpdateStatus" (element index from 0, status): 0 normal, 1 selected, 2 highlighted, 3 being
/// copied). Its copy selector switches it between copy and paste mode and makes it pulse three
/// times to confirm a click. Message thread only.
class CopyIcon : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr int kPulseTickMs = 20;
    static constexpr int kPulses = 3;

    static std::unique_ptr<CopyIcon> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                            DeclarativeUI::SShared& shared);
    CopyIcon(const std::string& name, uint64_t index, bool hoverEffect, bool showOnCopy);
    ~CopyIcon() override;

    /// 0 copy, 1 paste.
    void SetCopyPasteMode(int mode);
    void StartPulse();
    void UpdateStatus(int elementIndex, int newStatus);
    int GetStatus() const { return status; }
    bool IsAnimating() const { return animating; }
    /// The glyph and circle colours of a status.
    std::pair<juce::Colour, juce::Colour> ColoursOf(int ofStatus) const;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void PaintContent(juce::Graphics& g) override;
    void timerCallback() override;

    juce::Colour defaultColour {0}, selectedColour {0}, activeColour {0};
    juce::Colour defaultCircleColour {0}, activeCircleColour {0};
    bool smartComponentStyle = false;
    std::string tooltipCopy, tooltipPaste;

private:
    void ApplyColours(int ofStatus);
    /// The status colours with the circle in the hover colour while the pointer is over the icon.
    void ShowHover(bool over);

    uint64_t index;
    bool animating = false;
    int pulseCount = 0;
    int pulseTick = 0;
    int status = 0;
    int copyPasteMode = 0;
    bool hoverEffect;
    bool showOnCopy;
    juce::Colour currentCircleColour {0}, currentColour {0};
};
} // namespace Korvane::JuceKorvaneLib
