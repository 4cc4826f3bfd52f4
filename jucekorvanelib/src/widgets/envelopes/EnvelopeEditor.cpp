#include "widgets/envelopes/EnvelopeEditor.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/PointerModifiers.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/CurveWidgetNames.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace EditorNames = CurveWidgetNames::EnvelopeEditor;

namespace
{
constexpr float kEditorXMin = -0.05f;
constexpr float kEditorXSpan = 4.29f;
constexpr float kEditorYMax = 1.03f;
constexpr float kEditorYSpan = 1.06f;
constexpr float kEditorReach = 0.01f;
} // namespace

int EnvelopeEditor::ReadPrecision(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
                                  std::string_view name, int absent, const std::string& component)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    if (attribute == nullptr)
        return absent;
    const std::string text = XMLUtils::AttributeText(attribute);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value == 0 || value < -100000 || value > 100000)
        KORVANE_THROW(component + ": attribute " + std::string(name) + " must be a whole number other than 0: " + text);
    return static_cast<int>(value);
}

void EnvelopeEditor::Register()
{
    ComponentFactory::AddComponent("envelopeeditor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<EnvelopeEditor> EnvelopeEditor::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    // A drag writes entries 0 to 8: a missing one would be written into another parameter.
    int given = 0;
    for (std::size_t i = 0; i < parameters.ids.size() && i < static_cast<std::size_t>(kEntries); ++i)
        given += parameters.ids[i] != SParameterAttribute::kNoParameter ? 1 : 0;
    if (parameters.ids.size() < static_cast<std::size_t>(kEntries) || given < kEntries)
        KORVANE_THROW(name + ": the envelope editor needs its " + std::to_string(kEntries) + " parameters, the element gives " +
                      std::to_string(given));
    auto editor = std::make_unique<EnvelopeEditor>(name, shared.mGenerator, parameters.ids);
    if (const auto* locked = XMLUtils::FindAttributeWithFallback(EditorNames::kY5Locked, &node, style))
        editor->mY5Locked = XmlTools::ParseBool(XMLUtils::AttributeText(locked), XMLUtils::NodeName(node), EditorNames::kY5Locked);
    editor->mLineColour = AColour::GetOptionalColourAttribute(std::string(EditorNames::kLineColor), &node, style, shared)
                              .value_or(juce::Colour(0x00000000u));
    editor->mNormalPrecision = ReadPrecision(node, style, EditorNames::kMousePrecision, -1, name);
    editor->mFinePrecision = ReadPrecision(node, style, EditorNames::kMousePrecisionFinetune, -5, name);
    editor->mPrecision = editor->mNormalPrecision;
    editor->UpdateViewFromModel(kNoParam);
    editor->RegisterForMidiAssignment(*editor, shared);
    return editor;
}

EnvelopeEditor::EnvelopeEditor(const std::string& name, IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mGesture(*this, *this)
{
    mClickOnMouseDown = true;
    mGesture.onEndedByItself = [this] { mPressedPoint = -1; };
}

EnvelopeEditor::~EnvelopeEditor() { mGesture.End(); }

float EnvelopeEditor::Read(int entry)
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= mEntries.size() || mEntries[static_cast<std::size_t>(entry)].controller == nullptr)
        return 0.0f;
    const float v = mEntries[static_cast<std::size_t>(entry)].controller->GetValue();
    return std::isfinite(v) ? v : 0.0f;
}

void EnvelopeEditor::Write(int entry, float value)
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= mEntries.size() || mEntries[static_cast<std::size_t>(entry)].controller == nullptr)
        return;
    mGesture.Add({mEntries[static_cast<std::size_t>(entry)].paramId});
    mEntries[static_cast<std::size_t>(entry)].controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
}

void EnvelopeEditor::ComputeModelPoints()
{
    mX[0] = 0.0f;
    mX[1] = mTimes[0];
    mX[2] = mX[1] + mTimes[1];
    mX[3] = mX[2] + mTimes[2];
    mX[4] = mX[3] + kSustainPiece + mTimes[3];
}

juce::Point<float> EnvelopeEditor::HandleModel(int k) const
{
    return {mX[static_cast<std::size_t>(k)], mLevels[static_cast<std::size_t>(k)]};
}

void EnvelopeEditor::UpdateViewFromModel(uint32_t)
{
    mLevels[0] = Read(0);
    mTimes[0] = Read(1);
    mLevels[1] = Read(2);
    mTimes[1] = Read(3);
    mLevels[2] = Read(4);
    mTimes[2] = Read(5);
    mLevels[3] = Read(6);
    mMode = static_cast<int>(Read(10));
    mTimes[3] = Read(mMode != 0 ? 9 : 7);
    mLevels[4] = Read(8);
    ComputeModelPoints();
    repaint();
}

void EnvelopeEditor::UpdateLayout()
{
    mHandleDiameter = static_cast<int>(static_cast<float>(getHeight()) * 0.05f);
    UpdateViewFromModel(kNoParam);
}

juce::Point<int> EnvelopeEditor::PixelOf(float x, float y) const
{
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    return {static_cast<int>(w * (x - kEditorXMin) / kEditorXSpan + 0.5f), static_cast<int>(h * (kEditorYMax - y) / kEditorYSpan + 0.5f)};
}

juce::Point<float> EnvelopeEditor::ModelOf(juce::Point<float> mouse) const
{
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    return {kEditorXMin + kEditorXSpan * mouse.x / w, kEditorYMax - kEditorYSpan * mouse.y / h};
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    RunWidgetGuarded("envelopeeditor", GetComponentName(), "press", [&] {
        if (InterceptAssignmentClick(PointerModifiers::IsPopupClick(e.mods)))
            return;
        const juce::Point<float> t = ModelOf(e.position);
        int nearest = 0;
        float best = 0.0f;
        for (int k = 0; k < 5; ++k)
        {
            const float d = t.getDistanceSquaredFrom(HandleModel(k));
            if (k == 0 || d < best)
            {
                best = d;
                nearest = k;
            }
        }
        if (best > kEditorReach)
        {
            mPressedPoint = -1;
            return;
        }
        mPressedPoint = nearest;
        mGesture.Begin({});
        mStartTime = nearest == 0 ? 0.0f : mTimes[static_cast<std::size_t>(nearest - 1)];
        mStartLevel = mLevels[static_cast<std::size_t>(nearest)];
        mPrecision = PointerModifiers::IsPopupClick(e.mods) ? mFinePrecision : mNormalPrecision;
        mStart = t;
        repaint();
    });
    SmartComponent::mouseDown(e);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    if (mPressedPoint >= 0 && mGesture.IsOpen())
        RunWidgetGuarded("envelopeeditor", GetComponentName(), "drag", [&] {
            const juce::Point<float> t = ModelOf(e.position);
            const float precision = static_cast<float>(mPrecision);
            const float time = std::clamp(mStartTime + (mStart.x - t.x) / precision, 0.0f, 1.0f);
            const float level = std::clamp(mStartLevel + (mStart.y - t.y) / precision, 0.0f, 1.0f);
            const int k = mPressedPoint;
            if (k == 0)
                Write(0, level);
            else if (k <= 3)
            {
                Write(2 * k - 1, time);
                Write(2 * k, level);
            }
            else
            {
                Write(7, time);
                Write(8, mY5Locked ? mStartLevel : level);
            }
            UpdateViewFromModel(kNoParam);
        });
    SmartComponent::mouseDrag(e);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    // Whatever the state (disabled meanwhile): the press's gesture ends here.
    mStart = {};
    mGesture.End();
    mPressedPoint = -1;
    if (IsEnabledWithAncestors())
        SmartComponent::mouseUp(e);
}

void EnvelopeEditor::DrawHandle(juce::Graphics& g, float x, float y)
{
    const juce::Point<int> p = PixelOf(x, y);
    const int d = mHandleDiameter;
    g.setColour(mLineColour);
    g.drawEllipse(static_cast<float>(p.x - d / 2), static_cast<float>(p.y - d / 2), static_cast<float>(d),
                  static_cast<float>(d), static_cast<float>(getHeight()) * 0.005f);
    g.setColour(mLineColour.withAlpha(static_cast<uint8_t>(0x80)));
    g.fillEllipse(static_cast<float>(p.x - d / 2 + 1), static_cast<float>(p.y - d / 2 + 1), static_cast<float>(d - 2),
                  static_cast<float>(d - 2));
}

void EnvelopeEditor::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    std::array<juce::Point<float>, 5> p;
    for (int k = 0; k < 5; ++k)
        p[static_cast<std::size_t>(k)] = PixelOf(mX[static_cast<std::size_t>(k)], mLevels[static_cast<std::size_t>(k)]).toFloat();
    const juce::Point<float> control(p[3].x + 0.3f * std::fabs(p[4].x - p[3].x), p[3].y + 0.92f * (p[4].y - p[3].y));
    juce::Path curve;
    curve.startNewSubPath(p[0]);
    curve.lineTo(p[1]);
    curve.lineTo(p[2]);
    curve.lineTo(p[3]);
    curve.quadraticTo(control, p[4]);
    juce::Path fill;
    fill.startNewSubPath(0.0f, h);
    fill.lineTo(0.0f, p[0].y);
    for (int k = 0; k < 4; ++k)
        fill.lineTo(p[static_cast<std::size_t>(k)]);
    fill.quadraticTo(control, p[4]);
    fill.lineTo(w, p[4].y);
    fill.lineTo(w, h);
    fill.closeSubPath();
    EnvelopeDrawing::DrawGlowingPath(*this, g, curve, mLineColour, h * 0.007f, h * 0.03f);
    g.setGradientFill(juce::ColourGradient(mLineColour.withAlpha(static_cast<uint8_t>(0x21)), 0.0f, 0.0f,
                                           mLineColour.withAlpha(static_cast<uint8_t>(0)), 0.0f, h, false));
    g.fillPath(fill);
    for (int k = 0; k < 5; ++k)
        DrawHandle(g, mX[static_cast<std::size_t>(k)], mLevels[static_cast<std::size_t>(k)]);
    PaintAssignmentOverlay(g, getLocalBounds());
}

} // namespace Korvane::JuceKorvaneLib
