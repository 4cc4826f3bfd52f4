#include "widgets/envelopes/EnvelopeMixer.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/PointerModifiers.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/CurveWidgetNames.h"
#include "widgets/envelopes/EnvelopeEditor.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace MixerNames = CurveWidgetNames::EnvelopeMixer;

namespace
{
constexpr float kMixerMin = -0.08f;
constexpr float kMixerSpan = 1.16f;
constexpr float kMixerReach = 0.013f;
constexpr const char* kMixerSource = "jucekorvanelib/src/widgets/EnvelopeMixer";
constexpr const char* kPointNames[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};

juce::Point<float> Turned(juce::Point<float> p, float angle, float scale)
{
    const juce::Point<float> d = p - juce::Point<float>(0.5f, 0.5f);
    return {0.5f + scale * (std::cos(angle) * d.x - std::sin(angle) * d.y), 0.5f + scale * (std::sin(angle) * d.x + std::cos(angle) * d.y)};
}
} // namespace

void EnvelopeMixer::Register()
{
    ComponentFactory::AddComponent("envelopemixer", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<EnvelopeMixer> EnvelopeMixer::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    SEnvelopeMixerAttribute attributes;
    if (XMLUtils::FindAttributeWithFallback(MixerNames::kImgPath, &node, style) != nullptr)
    {
        const std::string prefix = LookupOrSubstitute(
            XMLUtils::GetRawAttributeString(MixerNames::kImgPath, &node, style), shared.mStringConstants);
        for (int k = 0; k < kPoints; ++k)
        {
            attributes.imageNames.push_back(prefix + std::to_string(k) + "Off.png");
            attributes.imageNames.push_back(prefix + std::to_string(k) + "On.png");
        }
    }
    attributes.precision = EnvelopeEditor::ReadPrecision(node, style, MixerNames::kMousePrecision, -1, name);
    attributes.finePrecision = EnvelopeEditor::ReadPrecision(node, style, MixerNames::kMousePrecisionFinetune, -5, name);
    if (const auto* compute = XMLUtils::FindAttributeWithFallback(MixerNames::kComputeCoeff, &node, style))
        attributes.computeCoeff = XmlTools::ParseBool(XMLUtils::AttributeText(compute), XMLUtils::NodeName(node),
                                                      MixerNames::kComputeCoeff);
    attributes.lineColour = AColour::GetOptionalColourAttribute(std::string(MixerNames::kLineColor), &node, style, shared)
                                .value_or(juce::Colour(0x00000000u));
    attributes.highlightLineColour =
        AColour::GetOptionalColourAttribute(std::string(MixerNames::kHlLineColor), &node, style, shared)
            .value_or(juce::Colour(0x00000000u));
    for (int i = 0; i < 2 * kPoints; ++i)
        if (static_cast<std::size_t>(i) >= parameters.ids.size() || parameters.ids[static_cast<std::size_t>(i)] == SParameterAttribute::kNoParameter)
            throw CException(std::string("EnvelopeMixer::Create : unable to find parameter attached to ") + kPointNames[i],
                             kMixerSource, 57 + 2 * i);
    if (attributes.computeCoeff)
        for (int i = 2 * kPoints; i < 2 * kPoints + 4; ++i)
            if (static_cast<std::size_t>(i) >= parameters.ids.size() || parameters.ids[static_cast<std::size_t>(i)] == SParameterAttribute::kNoParameter)
                KORVANE_THROW(name + ": compute-coeff needs the four corner weights after the ten point parameters");
    auto mixer = std::make_unique<EnvelopeMixer>(name, attributes, shared.mGenerator, parameters.ids);
    for (std::size_t i = 0; i < attributes.imageNames.size(); ++i)
        if (!mixer->SetImage(std::string(MixerNames::kImgPath) + std::to_string(i), attributes.imageNames[i], true))
            throw CException("Can't find image " + attributes.imageNames[i] + " for envelopemixer " + name, "Create", 698);
    mixer->RegisterForMidiAssignment(*mixer, shared);
    return mixer;
}

EnvelopeMixer::EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                             IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mAttributes(attributes),
      mPrecision(attributes.precision), mGesture(*this, *this)
{
    mClickOnMouseDown = true;
    mGesture.onEndedByItself = [this] { mPressedPoint = -1; };
    for (int n = 0; n < 4; ++n)
    {
        RegisterSlot<void()>(std::string(MixerNames::kSegmentHighlightSlots[static_cast<std::size_t>(n)]), e_void_void, [this, n] {
            mHighlights[static_cast<std::size_t>(n)] = true;
            repaint();
        });
        RegisterSlot<void()>(std::string(MixerNames::kSegmentNoHighlightSlots[static_cast<std::size_t>(n)]), e_void_void, [this, n] {
            mHighlights[static_cast<std::size_t>(n)] = false;
            repaint();
        });
    }
    UpdateViewFromModel(kNoParam);
}

EnvelopeMixer::~EnvelopeMixer() { mGesture.End(); }

float EnvelopeMixer::Read(int entry)
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= mEntries.size() || mEntries[static_cast<std::size_t>(entry)].controller == nullptr)
        return 0.0f;
    const float v = mEntries[static_cast<std::size_t>(entry)].controller->GetValue();
    return std::isfinite(v) ? v : 0.0f;
}

void EnvelopeMixer::Write(int entry, float value)
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= mEntries.size() || mEntries[static_cast<std::size_t>(entry)].controller == nullptr)
        return;
    mGesture.Add({mEntries[static_cast<std::size_t>(entry)].paramId});
    mEntries[static_cast<std::size_t>(entry)].controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
}

void EnvelopeMixer::UpdateViewFromModel(uint32_t)
{
    for (int k = 0; k < kPoints; ++k)
        mPoints[static_cast<std::size_t>(k)] = {Read(2 * k), Read(2 * k + 1)};
    repaint();
}

void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    const juce::Image first = GetImage(std::string(MixerNames::kImgPath) + "0");
    // An editor without a size yet keeps the ratios at 0 (no image drawn), never a division by 0.
    if (first.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        mImageWidthRatio = static_cast<float>(first.getWidth()) / static_cast<float>(getWidth());
        mImageHeightRatio = static_cast<float>(first.getHeight()) / static_cast<float>(getHeight());
    }
}

juce::Point<int> EnvelopeMixer::PixelOf(float x, float y) const
{
    const juce::Point<float> d = Turned({x, y}, -0.7853982f, 0.70710677f);
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    return {static_cast<int>(w * (d.x - kMixerMin) / kMixerSpan + 0.5f), static_cast<int>(h * (d.y - kMixerMin) / kMixerSpan + 0.5f)};
}

juce::Point<float> EnvelopeMixer::ParameterOf(juce::Point<float> mouse) const
{
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    const juce::Point<float> m(kMixerMin + kMixerSpan * mouse.x / w, kMixerMin + kMixerSpan * mouse.y / h);
    return Turned(m, 0.7853982f, 1.4142135f);
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    RunWidgetGuarded("envelopemixer", GetComponentName(), "press", [&] {
        if (InterceptAssignmentClick(PointerModifiers::IsPopupClick(e.mods)))
            return;
        const juce::Point<float> m = ParameterOf(e.position);
        int nearest = 0;
        float best = 0.0f;
        for (int k = 0; k < kPoints; ++k)
        {
            const float d = m.getDistanceSquaredFrom(mPoints[static_cast<std::size_t>(k)]);
            if (k == 0 || d < best)
            {
                best = d;
                nearest = k;
            }
        }
        if (best > kMixerReach)
        {
            mPressedPoint = -1;
            return;
        }
        mPressedPoint = nearest;
        mGesture.Begin({});
        mStartPoint = mPoints[static_cast<std::size_t>(nearest)];
        mPrecision = PointerModifiers::IsPopupClick(e.mods) ? mAttributes.finePrecision : mAttributes.precision;
        mStart = m;
        repaint();
    });
    SmartComponent::mouseDown(e);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    if (mPressedPoint >= 0 && mGesture.IsOpen())
        RunWidgetGuarded("envelopemixer", GetComponentName(), "drag", [&] {
            const juce::Point<float> m = ParameterOf(e.position);
            const float precision = static_cast<float>(mPrecision);
            const float x = std::clamp(mStartPoint.x + (mStart.x - m.x) / precision, 0.0f, 1.0f);
            const float y = std::clamp(mStartPoint.y + (mStart.y - m.y) / precision, 0.0f, 1.0f);
            const int k = mPressedPoint;
            Write(2 * k, x);
            Write(2 * k + 1, y);
            if (mAttributes.computeCoeff)
            {
                // The weights of where the point is now, in the same gesture.
                Write(10, (1.0f - x) * (1.0f - y));
                Write(11, x * (1.0f - y));
                Write(12, x * y);
                Write(13, (1.0f - x) * y);
            }
            mPoints[static_cast<std::size_t>(k)] = {Read(2 * k), Read(2 * k + 1)};
            repaint();
        });
    SmartComponent::mouseDrag(e);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& e)
{
    mStart = {};
    mGesture.End();
    mPressedPoint = -1;
    repaint();
    if (IsEnabledWithAncestors())
        SmartComponent::mouseUp(e);
}

void EnvelopeMixer::DrawPointImage(juce::Graphics& g, int k, bool pressed)
{
    const juce::Image image = GetImage(std::string(MixerNames::kImgPath) + std::to_string(pressed ? 2 * k : 2 * k + 1));
    if (!image.isValid())
        return;
    const int w = static_cast<int>(static_cast<float>(getWidth()) * mImageWidthRatio);
    const int h = static_cast<int>(static_cast<float>(getHeight()) * mImageHeightRatio);
    const juce::Point<float> p = mPoints[static_cast<std::size_t>(k)];
    const juce::Point<int> centre = PixelOf(p.x, p.y);
    g.drawImage(image, centre.x - w / 2, centre.y - h / 2, w, h, 0, 0, image.getWidth(), image.getHeight());
}

void EnvelopeMixer::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float thickness = static_cast<float>(getHeight()) * 0.007f;
    int highlighted = -1;
    for (int n = 0; n < 4 && highlighted < 0; ++n)
        if (mHighlights[static_cast<std::size_t>(n)])
            highlighted = n;
    for (int n = 0; n < 4; ++n)
    {
        const juce::Point<float> a = mPoints[static_cast<std::size_t>(n)];
        const juce::Point<float> b = mPoints[static_cast<std::size_t>(n) + 1];
        g.setColour(n == highlighted ? mAttributes.highlightLineColour : mAttributes.lineColour);
        g.drawLine(juce::Line<float>(PixelOf(a.x, a.y).toFloat(), PixelOf(b.x, b.y).toFloat()), thickness);
    }
    for (int k = 0; k < kPoints; ++k)
        DrawPointImage(g, k, mPressedPoint == k);
    PaintAssignmentOverlay(g, getLocalBounds());
}

} // namespace Korvane::JuceKorvaneLib
