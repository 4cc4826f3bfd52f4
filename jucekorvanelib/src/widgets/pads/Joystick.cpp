#include "widgets/pads/Joystick.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include "widgets/WidgetGuard.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <StringFunctions.h>
#include <math/mapping/PotardMappingUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cmath>
#include <cstdio>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using MappingTools::PotardMappingHolder;
using Node = rapidxml::xml_node<char>;

namespace
{
const std::string kJsImage("image");
constexpr float kJsFrameAngle = -0.785379f;
constexpr float kJsFrameScale = 0.70710677f;
constexpr float kJsDragAngle = 0.785379f;
constexpr float kJsDragScale = 1.4142135f;

/// The number after the last '_' of a path without its extension: leading blanks and a sign
/// allowed, trailing characters ignored; nothing when no digit comes first or it does not fit.
std::optional<int> JsCountFromName(const std::string& path)
{
    const std::string stem = RemoveExtension(path);
    const auto underscore = stem.rfind('_');
    const std::string text = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    const char* digits = begin + ((*begin == '-' || *begin == '+') ? 1 : 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (errno == ERANGE || value > 2147483647L || value < -2147483648L)
        return std::nullopt;
    return static_cast<int>(value);
}

float JsClamp01(float v) { return v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f); }
} // namespace

std::unique_ptr<Joystick> Joystick::Create(const Node& node, const std::string& name, SShared& shared)
{
    SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
        parameters.ids.push_back(parameters.id);
    else if (!parameters.ids.empty() && parameters.id != SParameterAttribute::kNoParameter && parameters.ids.front() != parameters.id)
        parameters.ids.insert(parameters.ids.begin(), parameters.id);
    if (parameters.ids.size() < 2)
        KORVANE_THROW("joystick " + name + ": two parameters required (X and Y), " + std::to_string(parameters.ids.size()) + " given");
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    const std::string context = element + " " + name;

    std::string imagePath;
    int frames = 0;
    if (const auto* image = XMLUtils::FindAttributeWithFallback(kJsImage, &node, style))
    {
        imagePath = LookupOrSubstitute(XMLUtils::AttributeText(image), shared.mStringConstants);
        if (const auto counted = JsCountFromName(imagePath))
            frames = *counted;
        else
        {
            RequireAttribute(XMLUtils::FindAttributeWithFallback("image-nb", &node, style), KORVANE_FILE, __LINE__, "image-nb", context);
            frames = XMLUtils::ReadIntAttribute("image-nb", &node, style, 0, shared.mNumericConstants, 2147483647);
        }
    }
    PotardMappingHolder given;
    bool mappingGiven = false;
    if (XMLUtils::FindAttributeWithFallback("mapping", &node, style) != nullptr ||
        XMLUtils::FindAttributeWithFallback("mapping-min", &node, style) != nullptr ||
        XMLUtils::FindAttributeWithFallback("mapping-max", &node, style) != nullptr)
    {
        const std::string low = XMLUtils::GetRequiredAttributeString("mapping-min", &node, style, shared.mStringConstants, context);
        const std::string high = XMLUtils::GetRequiredAttributeString("mapping-max", &node, style, shared.mStringConstants, context);
        const std::string type = XMLUtils::GetAttributeString("mapping", &node, style, shared.mStringConstants, "linear");
        const auto number = [&](const char* what, const std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value))
                KORVANE_THROW(context + ": attribute " + what + " is not a number: " + text);
            return static_cast<float>(value);
        };
        MappingTools::PotardMappingUtils::CreateMappingFromName(given, type, -1, number("mapping-min", low), number("mapping-max", high));
        mappingGiven = true;
    }
    const int precision = XMLUtils::ReadIntAttribute("mapping-precision", &node, style, -1, shared.mNumericConstants, 2147483647);
    bool rotate = false;
    if (const auto* attribute = XMLUtils::FindAttributeWithFallback("rotate", &node, style))
        rotate = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), element, "rotate");

    auto pad = std::make_unique<Joystick>(name, shared.mGenerator, parameters.ids, frames, rotate);
    if (mappingGiven)
    {
        pad->mMappingX = given;
        pad->mMappingY = given;
    }
    if (precision != -1)
        for (auto* mapping : {&pad->mMappingX, &pad->mMappingY})
        {
            mapping->mPrecision = precision;
            mapping->mFineTunePrecision = 1;
        }
    if (!imagePath.empty() && !pad->SetImageStrip(kJsImage, imagePath))
        throw CException("Can't find image " + imagePath + " for joystick " + name, "Create", __LINE__);
    pad->FitSizeToImage(kJsImage);
    // The assignment overlays of the entries are attached with their controllers (IViewControlled).
    pad->InitFromNode(&node, name, shared, parameters, false);
    return pad;
}

Joystick::Joystick(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                   int nbImages, bool rotate)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mNbImages(nbImages), mParamIds(paramIds), mRotate(rotate)
{
    mClickOnMouseDown = true;
    if (mParamIds.size() < 2)
        KORVANE_THROW("joystick " + name + ": two parameters required (X and Y)");
    if (const auto* mapping = Axis(0)->GetMapping())
        mMappingX = *mapping;
    if (const auto* mapping = Axis(1)->GetMapping())
        mMappingY = *mapping;
    mGuiOldValueNormalizedX = Axis(0)->GetValue();
    mGuiOldValueNormalizedY = Axis(1)->GetValue();
    UpdateViewFromModel(kNoParam);
}

Joystick::~Joystick() { EndGestures(); }

const AttributesMap& Joystick::GetAttributesMap() const
{
    using J = Joystick;
    static const AttributesMap map = [this] {
        AttributesMap m("joystick", this->SmartComponent::GetAttributesMap());
        m.DefReadWrite("image-nb", &J::mNbImages, 0).DefReadWrite("rotate", &J::mRotate, false);
        return m;
    }();
    return map;
}

int Joystick::ComputeImageIndex(float x, float y) const
{
    const int n = static_cast<int>(std::sqrt(static_cast<double>(mNbImages)));
    if (n <= 0)
        return 1;
    const auto cell = [n](float v) {
        const float scaled = v * static_cast<float>(n);
        return std::isfinite(scaled) ? std::clamp(static_cast<int>(std::clamp(scaled, -1.0f, static_cast<float>(n))), 0, n - 1) : 0;
    };
    if (!mRotate)
        return cell(x) + cell(1.0f - y) * n + 1;
    const float u = x - 0.5f;
    const float v = y - 0.5f;
    const float c = std::cos(kJsFrameAngle);
    const float s = std::sin(kJsFrameAngle);
    const float xr = kJsFrameScale * (c * u - s * v) + 0.5f;
    const float yr = kJsFrameScale * (s * u + c * v) + 0.5f;
    return cell(xr) + cell(yr) * n + 1;
}

void Joystick::TransformCoordinates(float& x, float& y) const
{
    // Offsets are vectors: the screen's downward y becomes an upward one, and the rotated axes
    // turn and scale the offset without moving it.
    if (!mRotate)
    {
        y = -y;
        return;
    }
    const float c = kJsDragScale * std::cos(kJsDragAngle);
    const float s = kJsDragScale * std::sin(kJsDragAngle);
    const float dx = x;
    const float dy = y;
    x = c * dx - s * dy;
    y = c * dy + s * dx;
}

float Joystick::GetShownValue(int axis)
{
    const PotardMappingHolder& mapping = axis == 0 ? mMappingX : mMappingY;
    return mapping.MapPosition(Axis(axis)->GetValue());
}

std::string Joystick::GetValueText(uint32_t paramId)
{
    const int axis = mParamIds.size() > 1 && paramId == mParamIds[1] ? 1 : 0;
    const PotardMappingHolder& mapping = axis == 0 ? mMappingX : mMappingY;
    return MappingTools::FloatToString(mapping.mPrecision, GetShownValue(axis));
}

void Joystick::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    infos.clear();
    SParamTooltipInfo info;
    info.paramId = GetParamController(kNoParam)->GetParamId();
    info.name = GetTooltipName(info.paramId);
    char text[64];
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(GetShownValue(0)), static_cast<double>(GetShownValue(1)));
    info.text = text;
    info.colour = juce::Colour(kUnsetColour);
    infos.push_back(std::move(info));
}

void Joystick::UpdateViewFromModel(uint32_t)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<Joystick> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->UpdateViewFromModel(kNoParam);
        });
        return;
    }
    const int frame = ComputeImageIndex(Axis(0)->GetValue(), Axis(1)->GetValue());
    if (frame >= 1 && frame != mCurrentImage)
    {
        mCurrentImage = frame;
        repaint(GetPaintBounds() - getPosition());
    }
}

bool Joystick::IsBusy()
{
    if (mEntries.empty())
        return false;
    const MidiAssignable& overlay = GetMidiAssignable(kNoParam);
    return (overlay.IsLearnMode() && overlay.IsMidiAssignable())
        || ((overlay.IsMapAssignMode() || overlay.IsMacroAssignMode()) && (overlay.IsMappable() || overlay.IsMacroAssignable()))
        || (overlay.IsTransferAssignMode() && overlay.IsTransferAssignable());
}

void Joystick::EndGestures()
{
    if (!mGesturesOpen)
        return;
    mGesturesOpen = false;
    for (int axis = 0; axis < 2; ++axis)
        RunWidgetGuarded("joystick", GetComponentName(), {}, [&] { Axis(axis)->EndEdit(); });
}

void Joystick::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!IsEnabledWithAncestors())
        EndGestures();
}

void Joystick::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (!isVisible())
        EndGestures();
}

void Joystick::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    if (!mGesturesOpen)
    {
        Axis(0)->BeginEdit();
        Axis(1)->BeginEdit();
        mGesturesOpen = true;
    }
    Axis(e.mods.isShiftDown() ? 1 : 0)->SetLastSelected(e.mods.isCtrlDown() || e.mods.isRightButtonDown(), false);
    if (IsBusy())
        return;
    mGuiOldValueNormalizedX = Axis(0)->GetValue();
    mGuiOldValueNormalizedY = Axis(1)->GetValue();
    SmartComponent::mouseDown(e);
}

void Joystick::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors() || IsBusy() || !mGesturesOpen)
        return;
    const float sensitivity = e.mods.isCtrlDown() || e.mods.isRightButtonDown() ? kFineDragPixels : kDragPixels;
    const auto offset = e.getOffsetFromDragStart();
    float dx = static_cast<float>(offset.x);
    float dy = static_cast<float>(offset.y);
    TransformCoordinates(dx, dy);
    const float diffX = dx * (1.0f / sensitivity);
    const float diffY = dy * (1.0f / sensitivity);
    const float x = JsClamp01(mGuiOldValueNormalizedX + diffX);
    const float y = JsClamp01(mGuiOldValueNormalizedY + diffY);
    SetParamValue(mParamIds[0], true, x);
    SetParamValue(mParamIds[1], true, y);
    KLOG("gui_event", kLogNotice, "Joystick::MouseDrag mGuiOldValueNormalizedX=", mGuiOldValueNormalizedX,
         " - mParamFloatValue=", Axis(0)->GetValue(), "\n[LOG] ## sensitivity = ", sensitivity, "\n[LOG] ## mouseDiffX = ", diffX,
         "\n[LOG] ## offsetX = ", dx);
    KLOG("gui_event", kLogNotice, "Joystick::MouseDrag mGuiOldValueNormalizedY=", mGuiOldValueNormalizedY,
         " - mParamFloatValue=", Axis(1)->GetValue(), "\n[LOG] ## sensitivity = ", sensitivity, "\n[LOG] ## mouseDiffY = ", diffY,
         "\n[LOG] ## offsetY = ", dy);
    SmartComponent::mouseDrag(e);
}

void Joystick::mouseUp(const juce::MouseEvent& e)
{
    // The gestures opened at the press end here, whether or not the pad is still enabled.
    EndGestures();
    if (IsEnabledWithAncestors())
        SmartComponent::mouseUp(e);
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (IsBusy())
        return;
    auto* x = Axis(0);
    auto* y = Axis(1);
    if (!x->IsResettable() || !y->IsResettable())
        return;
    const bool open = mGesturesOpen;
    if (!open)
    {
        x->BeginEdit();
        y->BeginEdit();
    }
    if (e.mods.isCtrlDown())
    {
        SetParamValue(mParamIds[0], false, x->GetValue());
        SetParamValue(mParamIds[1], false, y->GetValue());
    }
    else
    {
        SetParamValue(mParamIds[0], true, 0.5f);
        SetParamValue(mParamIds[1], true, 0.5f);
    }
    if (!open)
    {
        x->EndEdit();
        y->EndEdit();
    }
}

juce::Image Joystick::CurrentFrame(const std::string& name) const
{
    const std::string path = GetImagePathOf(name);
    if (path.empty())
        return {};
    return KorvaneImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(std::max(1, mCurrentImage)));
}

void Joystick::PaintContent(juce::Graphics& g)
{
    if (mNbImages <= 0)
        return;
    const juce::Image image = CurrentFrame(kJsImage);
    if (!image.isValid())
        return;
    const auto draw = [&](bool fill) {
        g.drawImage(image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight(), fill);
    };
    draw(false);
    if (!mEntries.empty() && GetMidiAssignable(kNoParam).PaintOverlay(g))
        draw(true);
    if (IsEnabledWithAncestors() && isMouseOver(false) && mHoverColour.getAlpha() != 0)
    {
        g.setColour(mHoverColour);
        draw(true);
    }
}

void Joystick::FitSizeToImage(const std::string& name)
{
    const juce::Image image = CurrentFrame(name);
    if (!image.isValid())
        return;
    int width = getWidth();
    int height = getHeight();
    if (width <= 0)
        width = image.getWidth();
    if (height <= 0)
    {
        if (mNbImages < 2)
            height = image.getHeight();
        else
        {
            const juce::Image frame = CurrentFrame(kJsImage);
            height = frame.isValid() ? frame.getHeight() / mNbImages : 0;
        }
    }
    setBounds(getX(), getY(), width, height);
}

} // namespace Korvane::JuceKorvaneLib
