#pragma once
// The four-segment envelope editor ("envelopeeditor"): five handles drawn by the editor itself,
// their levels five parameters and their spacing four times, a fixed sustain piece before the
// release.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Parameters in element order: 0 L0, 1 T1, 2 L1, 3 T2, 4 L2, 5 T3, 6 L3, 7 T4 (written), 8 L4,
/// 9 T4 read while the mode is not 0, 10 the mode; every one of the eleven must be given. A drag
/// moves a handle's time and level by (start - now) / precision in model units: "mouse-precision"
/// (default -1: one to one), "mouse-precision-finetune" (default -5) for the popup click
/// (PointerModifiers); 0 is refused. One host gesture per drag, ended at every release. The
/// editor is registered for MIDI assignment. Message thread only.
class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kEntries = 11;
    static constexpr float kSustainPiece = 0.2f;

    static std::unique_ptr<EnvelopeEditor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    static void Register();
    /// A mouse precision read from the element (the mixer's too): a whole number other than 0, a
    /// drag dividing by it; `absent` without the attribute. Throws naming `component` otherwise.
    static int ReadPrecision(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
                             std::string_view name, int absent, const std::string& component);

    EnvelopeEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds);
    ~EnvelopeEditor() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;

    /// The pixel of a model point.
    juce::Point<int> PixelOf(float x, float y) const;
    /// The model point of a mouse position.
    juce::Point<float> ModelOf(juce::Point<float> mouse) const;
    juce::Point<float> HandleModel(int k) const;
    int GetPressedPoint() const { return mPressedPoint; }

    juce::Colour mLineColour {0x00000000u};
    bool mY5Locked = false;
    int mNormalPrecision = -1;
    int mFinePrecision = -5;

private:
    float Read(int entry);
    void Write(int entry, float value);
    void ComputeModelPoints();
    void DrawHandle(juce::Graphics& g, float x, float y);

    int mPrecision = -1;
    juce::Point<float> mStart;
    float mStartTime = 0.0f;
    float mStartLevel = 0.0f;
    std::array<float, 4> mTimes {};
    std::array<float, 5> mLevels {};
    std::array<float, 5> mX {};
    int mMode = 0;
    int mHandleDiameter = 0;
    int mPressedPoint = -1;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
