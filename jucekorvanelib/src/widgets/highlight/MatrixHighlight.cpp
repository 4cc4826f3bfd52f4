#include "widgets/highlight/MatrixHighlight.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

MatrixHighlight::MatrixHighlight(const std::string& name, int columns, juce::Colour cross, juce::Colour grid)
    : SmartComponent(name), ISmartComponentListener(name), mColumns(std::max(0, columns)), mGridColour(grid),
      mCrossColour(cross)
{
}

MatrixHighlight::~MatrixHighlight() = default;

std::unique_ptr<MatrixHighlight> MatrixHighlight::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    const auto* columns = node.first_attribute("columns");
    const auto* cross = node.first_attribute("hl-color");
    const auto* grid = node.first_attribute("color");
    return std::make_unique<MatrixHighlight>(
        name, columns != nullptr ? std::atoi(columns->value()) : 0,
        cross != nullptr ? AColour::GetColourFromAttribute(cross, shared) : juce::Colour(0x00000000),
        grid != nullptr ? AColour::GetColourFromAttribute(grid, shared) : juce::Colour(0x00000000));
}

void MatrixHighlight::UpdateAfterChildrenLoading()
{
    mRowPositions.assign(GetChildEntries().size(), 0);
    UpdateLayout();
}

void MatrixHighlight::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const auto& children = GetChildEntries();
    if (children.empty() || children.front().child == nullptr)
        return;
    const SmartComponent& first = *children.front().child;
    mFirstLineX = first.getX();
    mLineHeight = first.getHeight();
    mHalfLineHeight = mLineHeight / 2;
    mColumnStep =
        mColumns > 1 ? static_cast<float>(first.getWidth() - mLineHeight) / static_cast<float>(mColumns - 1) : 0.0f;
    mRowPositions.resize(children.size());
    for (std::size_t i = 0; i < children.size(); ++i)
        mRowPositions[i] = children[i].child != nullptr ? children[i].child->getY() : 0;
    mColumnCentres.resize(static_cast<std::size_t>(mColumns));
    for (int j = 0; j < mColumns; ++j)
        mColumnCentres[static_cast<std::size_t>(j)] =
            mLineHeight / 2 + mFirstLineX + static_cast<int>(static_cast<float>(j) * mColumnStep);
}

void MatrixHighlight::PaintContent(juce::Graphics& g)
{
    if (mColumnCentres.empty() || mRowPositions.empty())
        return;
    const float height = static_cast<float>(getHeight());
    const float bottom = static_cast<float>(mRowPositions.back() + mHalfLineHeight);
    g.setColour(mGridColour);
    for (const int x : mColumnCentres)
        g.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), bottom, 0.005f * height);
    for (const int y : mRowPositions)
        g.drawLine(0.0f, static_cast<float>(y + mHalfLineHeight), static_cast<float>(getWidth()),
                   static_cast<float>(y + mHalfLineHeight), 0.005f * height);
    g.setColour(mHovered ? mCrossColour : juce::Colour(0x00ffffff));
    if (mCurrentColumn >= 0 && mCurrentColumn < static_cast<int>(mColumnCentres.size()))
    {
        const float x = static_cast<float>(mColumnCentres[static_cast<std::size_t>(mCurrentColumn)]);
        g.drawLine(x, 0.0f, x, bottom, 0.01f * height);
    }
    const float rowY = static_cast<float>(mCurrentRow + mHalfLineHeight);
    g.drawLine(0.0f, rowY, static_cast<float>(getWidth()), rowY, 0.01f * height);
}

void MatrixHighlight::onSmartComponentMouseMove(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    const int row = component->getY();
    int column = -1;
    const float reach = static_cast<float>(std::lround(mColumnStep)) * 0.5f;
    for (std::size_t j = 0; j < mColumnCentres.size(); ++j)
        if (std::abs(static_cast<float>(event.x - mColumnCentres[j])) <= reach)
        {
            column = static_cast<int>(j);
            break;
        }
    if (column != mCurrentColumn || row != mCurrentRow)
    {
        mCurrentColumn = column;
        mCurrentRow = row;
        repaint();
    }
    SmartComponent::mouseMove(event.getEventRelativeTo(this));
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& event)
{
    mHovered = true;
    repaint();
    SmartComponent::mouseEnter(event);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& event)
{
    mHovered = false;
    repaint();
    SmartComponent::mouseExit(event);
}

} // namespace Korvane::JuceKorvaneLib
