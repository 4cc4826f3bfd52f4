#pragma once
// The frame of a grid of matrix lines: the grid lines and a cross-hair under the mouse.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "matrixhighlight": the frame of matrix lines (its children). Draws "columns" vertical grid
/// lines through the column centres and one horizontal line per line in "color", and while the
/// mouse is over the grid a cross-hair through the column and line under it in "hl-color".
/// Message thread only.
class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    MatrixHighlight(const std::string& name, int columns, juce::Colour cross, juce::Colour grid);
    ~MatrixHighlight() override;

    static std::unique_ptr<MatrixHighlight> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);

    const std::vector<int>& GetColumnCentres() const { return mColumnCentres; }
    const std::vector<int>& GetRowPositions() const { return mRowPositions; }
    int GetCurrentColumn() const { return mCurrentColumn; }
    int GetCurrentRow() const { return mCurrentRow; }
    bool IsHoveredGrid() const { return mHovered; }

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // ISmartComponentListener
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
        mHovered = true;
    }
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
        mHovered = false;
    }

private:
    int mColumns;
    int mCurrentColumn = 0;
    int mCurrentRow = 0;
    bool mHovered = false;
    float mColumnStep = 0.0f;
    int mLineHeight = 0;
    int mFirstLineX = 0;
    int mHalfLineHeight = 0;
    std::vector<int> mColumnCentres;
    std::vector<int> mRowPositions;
    juce::Colour mGridColour;
    juce::Colour mCrossColour;
};

} // namespace Korvane::JuceKorvaneLib
