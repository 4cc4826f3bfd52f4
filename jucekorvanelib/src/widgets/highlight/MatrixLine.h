#pragma once
// One line of a grid of on/off cells (a routing matrix): a parameter read as a bit field, bit i
// for column i.

#include "DeclarativeUI/IViewControlled.h"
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

/// "matrixline": "nb-column" cells of the line's height ("nb-column" at most 24, since the value
/// is a float parameter whose integer part holds the bits); "mask" chooses the active columns,
/// which show "img-on" or "img-off" and flip their bit on a click. Message thread only.
class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kMaxColumns = 24;

    MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& paramIds, uint32_t mask, int columnCount, bool mouseToParent);
    ~MatrixLine() override;

    /// The creator of "matrixline". Throws CException for an image that cannot be found.
    static std::unique_ptr<MatrixLine> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    /// The mask's low `columns` bits, within 24 bits (0 for more than 24 columns).
    static uint32_t ReduceMask(uint32_t mask, int columns);

    uint32_t GetMask() const { return mMask; }
    int GetColumnCount() const { return mColumnCount; }
    float GetColumnStep() const { return mColumnStep; }
    /// The column under x (line coordinates).
    int ColumnAt(int x) const;
    /// The bit field shown: the integer part of the parameter's value.
    uint32_t GetBits() const;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t) override { repaint(); }

private:
    uint32_t mParamId;
    uint32_t mMask;
    int mColumnCount;
    float mColumnStep = 0.0f;
    int mCellSize = 0;
    bool mMouseToParent;
};

} // namespace Korvane::JuceKorvaneLib
