#include "widgets/sliders/plain/DoubleSlider.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/plain/PlainSliderNames.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace KbNames = KeyboardWidgetNames;
using Node = rapidxml::xml_node<char>;

namespace
{
const std::string kDsImageKey(KbNames::kImage);
const std::string kDsHoverImageKey("hover-image");
constexpr std::string_view kDsHitRadius = "hit-radius";
} // namespace

// ---- Double slider --------------------------------------------------------------------------------------

std::unique_ptr<DoubleSlider> DoubleSlider::Create(const Node& node, const std::string& name, SShared& shared)
{
    const std::string element(XMLUtils::NodeName(node));
    SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, element, name, shared);
    if (parameters.ids.empty() || parameters.ids.front() != id)
        parameters.ids.insert(parameters.ids.begin(), id);
    SSliderAttribute attributes;
    GetSliderAttributes(attributes, node, shared);
    auto slider = std::make_unique<DoubleSlider>(name, attributes, shared.mGenerator, id);
    if (!attributes.imagePath.empty())
    {
        if (attributes.imageNb > 1)
        {
            if (!slider->SetImageStrip(kDsImageKey, attributes.imagePath))
                KORVANE_THROW("Can't find image strip " + attributes.imagePath + " for double slider " + name);
        }
        else if (!slider->SetImage(kDsImageKey, attributes.imagePath, true))
            KORVANE_THROW("Can't find image " + attributes.imagePath + " for double slider " + name);
    }
    slider->FitSizeToImage(kDsImageKey);
    // Every parameter of the node is bound; the first stays current.
    slider->InitFromNode(&node, name, shared, parameters, true);
    slider->SelectParam(0);
    return slider;
}

void DoubleSlider::SelectParam(int index)
{
    if (index < 0 || index >= static_cast<int>(mEntries.size()) || mEntries[static_cast<std::size_t>(index)].controller == nullptr)
        return;
    SetCurrentParamIndex(index);
    auto* controller = Controller();
    if (controller->IsDiscrete())
        mNbDiscreteValues = controller->GetNbDiscreteValues();
    else if (mDiscreteValueOffset != 0)
        KORVANE_THROW("The slider attribute discrete-value-offset can be used only for discrete parameters.");
    else
        mNbDiscreteValues = 0;
}

void DoubleSlider::mouseDown(const juce::MouseEvent& e)
{
    if (IsEnabledWithAncestors() && !IsGestureInProgress())
        RunGuarded("select", [&] {
            const bool popup = e.mods.isCtrlDown() || e.mods.isRightButtonDown();
            if (popup)
            {
                Controller()->SetLastSelected(true, false);
                SelectParam(1);
            }
            if (e.mods.isShiftDown())
            {
                SelectParam(1);
                Controller()->SetLastSelected(popup, false);
            }
        });
    Slider::mouseDown(e);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& e)
{
    Slider::mouseUp(e);
    RunGuarded("select", [&] { SelectParam(0); });
}

float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown())
        return Slider::GetDragSensitivity(e);
    mIsFineTuning = false;
    return 250.0f;
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    if (IsInAssignMode())
        return;
    RunGuarded("double click", [&] {
        // Every bound parameter, enabled or not, goes to its default, each in a gesture of its own.
        for (auto& entry : mEntries)
            if (entry.controller != nullptr && entry.controller->IsResettable())
            {
                entry.controller->BeginEdit();
                entry.controller->SetValue(true, entry.controller->GetDefaultValue());
                entry.controller->EndEdit();
            }
    });
}

// ---- Hoverable slider ------------------------------------------------------------------------------------

std::unique_ptr<HoverableSlider> HoverableSlider::Create(const Node& node, const std::string& name, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, element, name, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    SSliderAttribute attributes;
    GetSliderAttributes(attributes, node, shared);
    auto slider = std::make_unique<HoverableSlider>(name, attributes, shared.mGenerator, id);
    if (!slider->SetImageStrip(kDsImageKey, attributes.imagePath))
        KORVANE_THROW("Can't find image strip " + attributes.imagePath + " for slider " + name);
    slider->InitFromNode(&node, name, shared, parameters, false);
    const auto* hover = XMLUtils::FindAttributeWithFallback(kDsHoverImageKey, &node, style);
    RequireAttribute(hover, KORVANE_FILE, __LINE__, kDsHoverImageKey, element + " " + name);
    const std::string hoverPath = LookupOrSubstitute(XMLUtils::AttributeText(hover), shared.mStringConstants);
    if (!slider->SetImageStrip(kDsHoverImageKey, hoverPath))
        KORVANE_THROW("Can't find image strip " + hoverPath + " for slider " + name);
    if (XMLUtils::FindAttributeWithFallback(kDsHitRadius, &node, style) != nullptr)
    {
        const double radius = XMLUtils::ReadDoubleAttribute(kDsHitRadius, &node, style, shared.mNumericConstants, 1.0, 3.4028235e38);
        if (radius > 0.0)
            slider->mHitRadius = static_cast<float>(radius);
    }
    const juce::Image normal = slider->GetStripFrame(kDsImageKey, 1);
    const juce::Image hovered = slider->GetStripFrame(kDsHoverImageKey, 1);
    slider->FitSizeToImage(hovered.getWidth() < normal.getWidth() ? kDsImageKey : kDsHoverImageKey);
    return slider;
}

void HoverableSlider::mouseEnter(const juce::MouseEvent&)
{
    mCurrentImageName = kDsHoverImageKey;
    repaint();
}

void HoverableSlider::mouseExit(const juce::MouseEvent&)
{
    mCurrentImageName = kDsImageKey;
    repaint();
}

bool HoverableSlider::hitTest(int x, int y)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float dx = static_cast<float>(x) - w / 2.0f;
    const float dy = static_cast<float>(y) - h / 2.0f;
    if (dx * dx + dy * dy >= (w / 2.0f) * (w / 2.0f) * mHitRadius)
        return false;
    return Slider::hitTest(x, y);
}

juce::Rectangle<int> HoverableSlider::GetFrameBounds() const
{
    const int w = getWidth();
    const int h = getHeight();
    if (mCurrentImageName != kDsImageKey)
        return {0, 0, w, h};
    const juce::Image frame = GetStripFrame(kDsImageKey, mFrameIndex);
    const juce::Image hover = GetStripFrame(kDsHoverImageKey, mFrameIndex);
    if (!frame.isValid() || !hover.isValid() || hover.getWidth() <= 0)
        return {0, 0, w, h};
    const float k = static_cast<float>(frame.getWidth()) / static_cast<float>(hover.getWidth());
    return {static_cast<int>(static_cast<float>(w) * (0.5f - k / 2.0f)), static_cast<int>(static_cast<float>(h) * (0.5f - k / 2.0f)),
            static_cast<int>(static_cast<float>(w) * k), static_cast<int>(static_cast<float>(h) * k)};
}

void HoverableSlider::PaintContent(juce::Graphics& g)
{
    const juce::Image frame = GetStripFrame(mCurrentImageName, mFrameIndex);
    if (!frame.isValid())
        return;
    const juce::Rectangle<int> r = GetFrameBounds();
    g.drawImage(frame, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, frame.getWidth(), frame.getHeight());
    if (PaintMidiOverlay(g))
        DrawTinted(g, frame, r, OverlayColour());
    DrawTinted(g, frame, r, mForegroundColour);
}

} // namespace Korvane::JuceKorvaneLib
