#include "widgets/highlight/MatrixLine.h"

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
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SParameterAttribute;

MatrixLine::MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds, uint32_t mask, int columnCount, bool mouseToParent)
    : SmartComponent(name), IViewControlled(generator, paramIds, this),
      mParamId(paramIds.empty() ? kNoParam : paramIds.front()), mMask(mask), mColumnCount(columnCount),
      mMouseToParent(mouseToParent)
{
}

MatrixLine::~MatrixLine() = default;

uint32_t MatrixLine::ReduceMask(uint32_t mask, int columns)
{
    if (columns > kMaxColumns || columns < 0)
        return 0;
    const uint32_t shift = static_cast<uint32_t>(kMaxColumns - columns);
    return ((mask << shift) & 0xffffffu) >> shift;
}

std::unique_ptr<MatrixLine> MatrixLine::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
        ids.push_back(parameters.id);
    const rapidxml::xml_node<char>* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string prefix = XMLUtils::GetAttributeString("img-path", &node, style, shared.mStringConstants);
    const std::string imageOn = XMLUtils::GetAttributeString("img-on", &node, style, shared.mStringConstants,
                                                             prefix.empty() ? std::string() : prefix + "On.png");
    const std::string imageOff = XMLUtils::GetAttributeString("img-off", &node, style, shared.mStringConstants,
                                                              prefix.empty() ? std::string() : prefix + "Off.png");
    int columns = kMaxColumns;
    if (const auto* attribute = node.first_attribute("nb-column"))
        columns = std::atoi(attribute->value());
    uint32_t mask = 0;
    if (const auto* attribute = XMLUtils::FindAttributeWithFallback("mask", &node, style))
    {
        mask = static_cast<uint32_t>(std::strtoul(attribute->value(), nullptr, 0));
        if (mask == 0)
            KLOG("description", kLogWarning, "unknown mask :", attribute->value());
    }
    bool mouseToParent = true;
    if (const auto* attribute = XMLUtils::FindAttributeWithFallback("mouse-to-parent", &node, style))
        mouseToParent = XmlTools::ParseBool(attribute->value(), "matrixline", "mouse-to-parent");
    auto line = std::make_unique<MatrixLine>(name, shared.mGenerator, ids, ReduceMask(mask, columns), columns,
                                             mouseToParent);
    if (!imageOn.empty() && !line->SetImage("img-on", imageOn, true))
        throw CException("Can't find image " + imageOn + " for matrixline " + name, "Create", __LINE__);
    if (!imageOff.empty() && !line->SetImage("img-off", imageOff, true))
        throw CException("Can't find image " + imageOff + " for matrixline " + name, "Create", __LINE__);
    return line;
}

void MatrixLine::UpdateAfterChildrenLoading()
{
    if (!mMouseToParent)
        return;
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        if (auto* listener = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(parent))
            AddListener(listener);
}

void MatrixLine::UpdateLayout()
{
    mCellSize = getHeight();
    // A single column has no neighbour to step to.
    mColumnStep = mColumnCount > 1
                      ? static_cast<float>(getWidth() - 2 * (getHeight() / 2)) / static_cast<float>(mColumnCount - 1)
                      : 0.0f;
    repaint();
}

uint32_t MatrixLine::GetBits() const
{
    auto* self = const_cast<MatrixLine*>(this);
    DeclarativeUI::IParameterController* controller = self->GetParamController(mParamId);
    const float value = controller != nullptr ? controller->GetValue() : 0.0f;
    return value > 0.0f ? static_cast<uint32_t>(std::min(value, 16777215.0f)) : 0u;
}

int MatrixLine::ColumnAt(int x) const
{
    if (mColumnStep <= 0.0f)
        return 0;
    return static_cast<int>(static_cast<float>(mCellSize / 4 + x) / mColumnStep);
}

void MatrixLine::PaintContent(juce::Graphics& g)
{
    const uint32_t bits = GetBits();
    for (int i = 0; i < mColumnCount && i < kMaxColumns; ++i)
    {
        const uint32_t bit = 1u << static_cast<uint32_t>(i);
        if ((mMask & bit) == 0)
            continue;
        const int x = static_cast<int>(static_cast<float>(i) * mColumnStep);
        const juce::Image image = GetImage((bits & bit) != 0 ? "img-on" : "img-off");
        if (image.isValid())
            g.drawImage(image, juce::Rectangle<float>(static_cast<float>(x), 0.0f,
                                                      static_cast<float>(std::min(mCellSize, getWidth() - x)),
                                                      static_cast<float>(mCellSize)));
    }
}

void MatrixLine::mouseDown(const juce::MouseEvent& event)
{
    if (!IsEnabledWithAncestors())
        return;
    const int column = ColumnAt(event.x);
    if (column >= 0 && column < kMaxColumns && (mMask & (1u << static_cast<uint32_t>(column))) != 0)
        SetAllParamsValue(true, static_cast<float>(GetBits() ^ (1u << static_cast<uint32_t>(column))));
    SmartComponent::mouseDown(event);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(event);
}

void MatrixLine::mouseExit(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(event);
}

} // namespace Korvane::JuceKorvaneLib
