#include "widgets/sliders/views/ImageSlider.h"

#include "DeclarativeUI/AttributesMap.h"
#include "images/KorvaneImageManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/SliderReader.h"

#include <CException.h>
#include <PathFunctions.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <math/mapping/TablePotardMapping.h>

#include <cmath>
#include <cstdio>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

ImageSlider::ImageSlider(const std::string& title, const ISliderAttribute& settings, IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds)
    : ISlider(title, settings, generator, paramIds)
{
}

ImageSlider::~ImageSlider() = default;

int ImageSlider::FrameCountFromName(const std::string& reference)
{
    const std::string stem = RemoveExtension(reference);
    const auto underscore = stem.rfind('_');
    const std::string candidate = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    if (candidate.empty() || !(candidate[0] == '-' || candidate[0] == '+' || std::isdigit(static_cast<unsigned char>(candidate[0]))))
        return 0;
    char* end = nullptr;
    const long count = std::strtol(candidate.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && count > 0 && count < 100000 ? static_cast<int>(count) : 0;
}

void ImageSlider::RegisterStrip(const std::string& key, const std::string& reference, const std::string& what)
{
    if (!SetImageStrip(key, reference))
        KORVANE_THROW(what + " " + reference + " for slider " + GetComponentName());
}

void ImageSlider::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const SliderReader r(node, shared);
    const std::string image = XMLUtils::GetRequiredAttributeString("image", &node, r.Style(), shared.mStringConstants, GetComponentName());
    const auto countOf = [&](const char* attribute, const std::string& reference) {
        if (r.Has(attribute))
            return r.Int(attribute, 1);
        const int count = FrameCountFromName(reference);
        if (count == 0)
            KORVANE_THROW(GetComponentName() + ": Attribute (" + attribute + ") required not defined");
        return count;
    };
    mNbImages = countOf("image-nb", image);
    RegisterStrip("image", image, "Can't find image strip");
    FitSizeToImage("image");
    const std::string hover = r.Text("hover-image", {});
    mHasHoverImage = !hover.empty();
    if (mHasHoverImage)
        RegisterStrip("hover-image", hover, "Can't find (hover) image strip");
    const std::string marker = r.Text("marker-image", {});
    if (!marker.empty())
    {
        mNbMarkerImages = countOf("marker-image-nb", marker);
        RegisterStrip("marker-image", marker, "Can't find marker image strip");
        int width = 0, height = 0;
        const juce::Image first = StripFrame("marker-image", 1);
        if (first.isValid())
        {
            width = first.getWidth();
            height = first.getHeight();
        }
        mMarker = {r.Int("marker-x", 0), r.Int("marker-y", 0), r.Int("marker-w", width), r.Int("marker-h", height)};
    }
    const std::string table = r.Text("image-mapping-table", {});
    if (!table.empty())
    {
        std::vector<std::string> pieces;
        SplitString(table.c_str(), table.size(), pieces, ",", 1, false);
        std::vector<float> values;
        for (const auto& piece : pieces)
            values.push_back(static_cast<float>(ArithmeticExpression::Evaluate(piece, shared.mNumericConstants)));
        try
        {
            mImageMapping = std::make_unique<MappingTools::TablePotardMapping>(std::move(values));
        }
        catch (const std::exception& e)
        {
            KORVANE_THROW("image-mapping-table of slider " + GetComponentName() + ": " + e.what());
        }
        const float first = mImageMapping->Map(0.0f);
        const float last = mImageMapping->Map(1.0f);
        if (!(first >= 0.0f) || !(last <= 1.0f))
            KORVANE_THROW("Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider " + GetComponentName());
    }
}

const AttributesMap& ImageSlider::GetViewAttributesMap() const
{
    static const AttributesMap map = [this] {
        AttributesMap m("imageslider", ISlider::GetViewAttributesMap());
        m.DefReadWrite("image-nb", &ImageSlider::mNbImages, 1).DefReadWrite("marker-image-nb", &ImageSlider::mNbMarkerImages, 0);
        return m;
    }();
    return map;
}

int ImageSlider::FrameOf(float v) const
{
    const int n = mNbImages;
    if (n < 1)
        return 1;
    if (mImageMapping != nullptr)
        v = mImageMapping->Map(v);
    if (!std::isfinite(v))
        v = 0.0f;
    return std::clamp(static_cast<int>(std::trunc(static_cast<float>(n) * v)), 0, n - 1) + 1;
}

void ImageSlider::ViewUpdateFromModel(uint32_t paramId)
{
    ISlider::ViewUpdateFromModel(paramId);
    if (mParamIdxToPaint < 0 || mParamIdxToPaint >= static_cast<int>(mEntries.size())
        || paramId != mEntries[static_cast<std::size_t>(mParamIdxToPaint)].paramId)
        return;
    const int frame = mNbImages == 0 ? 1 : FrameOf(GetVisualValue(paramId));
    if (frame == mCurrentImage)
        return;
    mCurrentImage = frame;
    repaint();
}

juce::Image ImageSlider::StripFrame(const std::string& key, int frame) const
{
    const std::string path = GetImagePathOf(key);
    if (path.empty() || frame < 1)
        return {};
    return KorvaneImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(frame));
}

juce::Colour ImageSlider::OverlayColour()
{
    if (!IsEnabledWithAncestors() || mEntries.empty())
        return juce::Colour(kUnsetColour);
    return juce::Colour(GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).GetOverlayColour());
}

void ImageSlider::DrawImageLayers(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, juce::Colour overlay)
{
    const auto tint = [&](juce::Colour colour) {
        g.setColour(colour);
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
    };
    g.drawImage(image, area);
    const bool enabled = IsEnabledWithAncestors();
    if (overlay.getAlpha() != 0)
        tint(overlay);
    if (enabled && isMouseOver(false) && GetHoverColour().getAlpha() != 0)
        tint(GetHoverColour());
    if (mForegroundColour.getAlpha() != 0)
        tint(mForegroundColour);
    if (!enabled && mDisabledColour.getAlpha() != 0)
        tint(mDisabledColour);
}

void ImageSlider::PaintView(juce::Graphics& g)
{
    if (mNbImages <= 0)
        return;
    const juce::Image frame = StripFrame(mHasHoverImage && mIsHovered ? "hover-image" : "image", std::max(1, mCurrentImage));
    if (!frame.isValid())
        return;
    g.setColour(juce::Colours::white);
    DrawImageLayers(g, frame, getLocalBounds().toFloat(), OverlayColour());
}

juce::Rectangle<int> ImageSlider::MarkerBounds() const
{
    const float s = GetDesignScale();
    return {static_cast<int>(static_cast<float>(mMarker.getX()) * s), static_cast<int>(static_cast<float>(mMarker.getY()) * s),
            static_cast<int>(static_cast<float>(mMarker.getWidth()) * s), static_cast<int>(static_cast<float>(mMarker.getHeight()) * s)};
}

void ImageSlider::PaintSpan(juce::Graphics& g, uint32_t opacity, uint32_t overlay, uint32_t, float value)
{
    if (mNbMarkerImages <= 0)
        return;
    g.setColour(juce::Colour(opacity));
    const int m = mNbMarkerImages;
    const float v = std::isfinite(value) ? value : 0.0f;
    const int frame = std::clamp(static_cast<int>(std::trunc(static_cast<float>(m) * v)), 0, m - 1) + 1;
    const juce::Image image = StripFrame("marker-image", frame);
    if (image.isValid())
        DrawImageLayers(g, image, MarkerBounds().toFloat(), juce::Colour(overlay));
}

void ImageSlider::PaintOverlayA(float, float)
{
    const auto area = MarkerBounds().getIntersection(getLocalBounds());
    if (area.getWidth() > 0 && area.getHeight() > 0)
        repaint(area);
}

void ImageSlider::FitSizeToImage(const std::string& name)
{
    int width = 0, height = 0;
    const juce::Image first = mNbImages >= 2 ? StripFrame("image", 1) : GetImage(name);
    if (first.isValid())
    {
        width = first.getWidth();
        height = first.getHeight();
    }
    if (width <= 0 || height <= 0)
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

bool ImageSlider::ViewHitTest(int x, int y)
{
    if (!ISlider::ViewHitTest(x, y))
        return false;
    const juce::Image frame = StripFrame("image", std::max(1, mCurrentImage));
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    const int px = static_cast<int>(static_cast<double>(x) * frame.getWidth() / getWidth());
    const int py = static_cast<int>(static_cast<double>(y) * frame.getHeight() / getHeight());
    return frame.getPixelAt(px, py).getAlpha() >= 64;
}

void ImageSlider::mouseEnter(const juce::MouseEvent& e)
{
    mIsHovered = true;
    ISlider::mouseEnter(e);
    if (mHasHoverImage)
        repaint();
}

void ImageSlider::mouseExit(const juce::MouseEvent& e)
{
    mIsHovered = false;
    ISlider::mouseExit(e);
    if (mHasHoverImage)
        repaint();
}

// ---- Digits ------------------------------------------------------------------------------------------

ImageTextSlider::ImageTextSlider(const std::string& title, const ISliderAttribute& settings,
                                 IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : ImageSlider(title, settings, generator, paramIds)
{
}

void ImageTextSlider::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const SliderReader r(node, shared);
    const std::string image = XMLUtils::GetRequiredAttributeString("image", &node, r.Style(), shared.mStringConstants, GetComponentName());
    RegisterStrip("image", image, "Can't find image strip");
    mHorizontalSpacing = r.Float("image-horizontal-spacing", mHorizontalSpacing);
    mNbDigits = std::max(0, r.Int("nb-digits", mNbDigits));
    mSignedDigits = r.Bool("signed-digits", mSignedDigits);
    mZeroWithMinusSign = r.Bool("display-zero-with-minus-sign", mZeroWithMinusSign);
    mFloatPrecision = r.Int("float-precision", mFloatPrecision);
}

void ImageTextSlider::UpdateAfterChildrenLoading()
{
    mInitialHeight = getHeight();
    const juce::Image minus = StripFrame("image", mMinusFrame);
    if (minus.isValid() && getHeight() > 0)
        mDigitHeightRatio = static_cast<float>(minus.getHeight()) / static_cast<float>(getHeight());
}

int ImageTextSlider::FrameOfCharacter(char c) const
{
    if (c >= '0' && c <= '9')
        return c - '0' + 1;
    if (c == '-')
        return mMinusFrame;
    if (c == '.')
        return mPointFrame;
    return mBlankFrame;
}

ImageTextSlider::Digits ImageTextSlider::FramesOf(const std::string& text, bool zero, bool pointShown, int pointPosition) const
{
    Digits digits;
    const int n = mNbDigits;
    if (text.empty() || n <= 0)
        return digits;
    if (zero && mZeroWithMinusSign)
    {
        digits.frames.assign(static_cast<std::size_t>(n), mBlankFrame);
        digits.frames[static_cast<std::size_t>(n / 2)] = mMinusFrame;
        return digits;
    }
    const int m = n - (mSignedDigits ? 1 : 0);
    const bool negative = mSignedDigits && text[0] == '-';
    for (std::size_t i = negative ? 1 : 0; i < text.size() && static_cast<int>(digits.frames.size()) < m; ++i)
        digits.frames.push_back(FrameOfCharacter(text[i]));
    if (negative)
        digits.frames.insert(digits.frames.begin(), mMinusFrame);
    while (static_cast<int>(digits.frames.size()) < n)
        digits.frames.insert(digits.frames.begin(), mBlankFrame);
    digits.pointPosition = pointShown ? pointPosition : -1;
    return digits;
}

ImageTextSlider::Digits ImageTextSlider::FormatItemText(const std::string& text) const
{
    return FramesOf(text, text == "0", false, -1);
}

ImageTextSlider::Digits ImageTextSlider::FormatNumber(double x) const
{
    const int n = mNbDigits;
    const int m = n - (mSignedDigits ? 1 : 0);
    if (!mSignedDigits)
        x = std::fabs(x);
    if (!std::isfinite(x))
        return {};
    const bool zero = x == 0.0;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", x);
    std::string text = buffer;
    const auto dot = text.find('.');
    const int pos = dot == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(dot);
    bool pointShown = pos < n;
    int before = dot == std::string::npos ? 1 : pos - (x < 0.0 ? 1 : 0);
    const int p = mFloatPrecision > 0 ? mFloatPrecision : m - before;
    const double scale = std::pow(10.0, p);
    x = std::round(x * scale) / scale;
    std::snprintf(buffer, sizeof(buffer), "%f", x);
    text = buffer;
    if (pointShown && pos < static_cast<int>(text.size()))
        text.erase(static_cast<std::size_t>(pos), 1);
    const int keep = std::max(0, p + before + (x < 0.0 ? 1 : 0));
    if (x == 0.0)
        text = std::string(static_cast<std::size_t>(std::max(0, p + before)), '0');
    else
        text = text.substr(0, std::min(text.size(), static_cast<std::size_t>(keep)));
    int pointPosition = 0;
    if (m > before)
        pointPosition = n - p;
    else
        pointShown = false;
    return FramesOf(text, zero, pointShown, pointPosition);
}

ImageTextSlider::Digits ImageTextSlider::CurrentDigits()
{
    const uint32_t id = GetParamIdFromIdx(mParamIdxToPaint);
    if (id == kNoParam)
        return {};
    auto* controller = FindController(id);
    if (controller == nullptr)
        return {};
    if (controller->IsDiscrete() && controller->GetNbDiscreteValues() > 0)
    {
        const auto items = controller->GetItemList();
        const int index = controller->GetDiscreteIndex();
        return FormatItemText(index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : std::string());
    }
    const auto& holder = GetMappingFor(id, false);
    const float p = controller->GetValue();
    return FormatNumber(holder.MapPosition(std::isfinite(p) ? p : 0.0f));
}

void ImageTextSlider::ViewUpdateFromModel(uint32_t paramId)
{
    ISlider::ViewUpdateFromModel(paramId);
    repaint();
}

void ImageTextSlider::PaintView(juce::Graphics& g)
{
    const Digits digits = CurrentDigits();
    const int n = static_cast<int>(digits.frames.size());
    if (n == 0)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const int rowWidth = static_cast<int>(mHorizontalSpacing * static_cast<float>(width));
    const int left = static_cast<int>(0.5f * static_cast<float>(width) * (1.0f - mHorizontalSpacing));
    const int h = static_cast<int>(mDigitHeightRatio * static_cast<float>(height));
    const auto draw = [&](int frame, int x) {
        const juce::Image image = StripFrame("image", frame);
        if (!image.isValid() || image.getHeight() <= 0)
            return;
        const int w = static_cast<int>(static_cast<float>(h) * static_cast<float>(image.getWidth()) / static_cast<float>(image.getHeight()));
        g.drawImage(image, x, (height - h) / 2, w, h, 0, 0, image.getWidth(), image.getHeight());
    };
    g.setColour(juce::Colours::white);
    for (int i = 0; i < n; ++i)
    {
        const juce::Image image = StripFrame("image", digits.frames[static_cast<std::size_t>(i)]);
        const int w = image.isValid() && image.getHeight() > 0
            ? static_cast<int>(static_cast<float>(h) * static_cast<float>(image.getWidth()) / static_cast<float>(image.getHeight()))
            : 0;
        // One digit sits at the left margin (the row formula has no spacing for it).
        const int x = n > 1 ? left + (i * (rowWidth - w)) / (n - 1) : left;
        draw(digits.frames[static_cast<std::size_t>(i)], x);
    }
    if (digits.pointPosition >= 0 && digits.pointPosition < n)
    {
        const juce::Image point = StripFrame("image", mPointFrame);
        if (point.isValid() && point.getHeight() > 0)
        {
            const int w = static_cast<int>(static_cast<float>(h) * static_cast<float>(point.getWidth()) / static_cast<float>(point.getHeight()));
            draw(mPointFrame, left + (rowWidth * digits.pointPosition) / n - w / 2);
        }
    }
}

} // namespace Korvane::JuceKorvaneLib
