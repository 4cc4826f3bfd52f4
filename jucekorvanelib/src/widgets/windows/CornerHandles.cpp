#include "widgets/windows/CornerHandles.h"

#include "lookandfeel/BaseLookAndFeel.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"
#include "widgets/windows/WindowNames.h"
#include "widgets/windows/WindowResizer.h"

#include <CLog.h>
#include <StringFunctions.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

namespace
{
/// A product in floating point, clamped to the int32 range, then truncated.
int32_t TruncatedProduct(double a, double b)
{
    const double product = a * b;
    if (!(product == product))
        return 0;
    return static_cast<int32_t>(std::clamp(product, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                            static_cast<double>(std::numeric_limits<int32_t>::max())));
}

int ClampInto(int value, int low, int high) { return std::max(low, std::min(value, high)); }

/// Keeps a handle in its parent's bottom-right corner.
void StickToCorner(SmartComponent& handle, const juce::Component& parent)
{
    handle.setBounds(parent.getWidth() - handle.getWidth(), parent.getHeight() - handle.getHeight(), handle.getWidth(),
                     handle.getHeight());
}

int32_t ReadCornerExpression(const rapidxml::xml_node<char>& node, std::string_view name, const SShared& shared,
                             int32_t defaultValue)
{
    const auto* attribute = node.first_attribute(name.data(), name.size());
    if (attribute == nullptr)
        return defaultValue;
    return TruncatedProduct(XMLUtils::Detail::EvaluateAttribute(*attribute, shared.mNumericConstants), 1.0);
}
} // namespace

// ----- SSizeLimits -----

juce::Rectangle<int> SSizeLimits::Constrain(juce::Rectangle<int> request, int currentWidth, int currentHeight) const
{
    int w = std::max(minWidth, std::min(request.getWidth(), maxWidth));
    int h = std::max(minHeight, std::min(request.getHeight(), maxHeight));
    const double r = fixedAspectRatio;
    if (w > 0 && h > 0 && r > 0.0)
    {
        const double currentShape = currentHeight > 0 ? std::abs(static_cast<double>(currentWidth) / currentHeight) : 0.0;
        const double requestShape = std::abs(static_cast<double>(w) / h);
        if (currentHeight > 0 && currentShape > requestShape)
        {
            w = TruncatedProduct(h, r);
            if (w < minWidth || w > maxWidth)
            {
                w = ClampInto(w, minWidth, maxWidth);
                h = TruncatedProduct(w / r + 0.5, 1.0);
            }
        }
        else
        {
            h = TruncatedProduct(w / r, 1.0);
            if (h < minHeight || h > maxHeight)
            {
                h = ClampInto(h, minHeight, maxHeight);
                w = TruncatedProduct(h * r + 0.5, 1.0);
            }
        }
    }
    return {request.getX(), request.getY(), w, h};
}

void SSizeLimits::ApplyTo(juce::Component& component, int x, int y, int width, int height) const
{
    component.setBounds(Constrain({x, y, width, height}, component.getWidth(), component.getHeight()));
}

int ScreenRoomBelow(const juce::Component& component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    if (displays.isEmpty())
        return std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (const auto& display : displays)
        bottom = std::max(bottom, display.userArea.getBottom());
    return bottom - component.localPointToGlobal(juce::Point<int>()).y;
}

// ----- ScaleCornerComponent -----

std::unique_ptr<ScaleCornerComponent> ScaleCornerComponent::Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& name, SShared& shared,
                                                                   UIBuilder* builder)
{
    auto handle = std::make_unique<ScaleCornerComponent>(name, builder);
    if (const auto* resizers = node.first_attribute(GenNames::kResizers.data(), GenNames::kResizers.size()))
    {
        const std::string text =
            LookupOrSubstitute(std::string(resizers->value(), resizers->value_size()), shared.mStringConstants);
        std::vector<std::string> names;
        std::size_t start = 0;
        for (std::size_t comma = text.find(','); ; comma = text.find(',', start))
        {
            const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!piece.empty())
                names.push_back(piece);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        handle->SetResizerNames(std::move(names));
    }
    handle->setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    return handle;
}

ScaleCornerComponent::ScaleCornerComponent(const std::string& name, UIBuilder* builder)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), builder(builder)
{
}

ScaleCornerComponent::~ScaleCornerComponent()
{
    if (auto* parent = mListenedParent.getComponent())
        parent->RemoveListener(this);
}

std::size_t ScaleCornerComponent::NearestResolution(const std::vector<int>& widths, float referenceWidth, float target)
{
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < widths.size(); ++i)
    {
        const float distance = std::abs(static_cast<float>(widths[i]) / referenceWidth - target);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void ScaleCornerComponent::UpdateAfterChildrenLoading()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    resizers.clear();
    SmartComponent* root = builder != nullptr ? builder->GetRootComponent() : nullptr;
    for (const auto& name : resizerNames)
        if (root != nullptr)
            if (auto* resizer = dynamic_cast<IWindowResizer*>(root->GetChildComponent(name, true)))
                resizers.push_back(resizer);
    referenceWidth = static_cast<float>(parent->getWidth());
    parent->AddListener(this);
    mListenedParent = parent;
}

void ScaleCornerComponent::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    pressBounds = parent->getBounds().toFloat();
    // A parent without height has no shape to keep.
    limits.fixedAspectRatio =
        parent->getHeight() > 0 ? std::max(0.0, static_cast<double>(parent->getWidth()) / parent->getHeight()) : 0.0;
    parent->mFrozen = true;
    parent->mRefreshRequested = true;
    parent->RepaintPaintBounds();
    const float zoom = GetZoomFactor() > 0.0f ? GetZoomFactor() : 1.0f;
    const int room = ScreenRoomBelow(*parent);
    limits.minWidth = TruncatedProduct(pressBounds.getWidth() * 0.25, 1.0 / zoom);
    limits.minHeight = std::min(TruncatedProduct(pressBounds.getHeight() * 0.25, 1.0 / zoom), room);
    limits.maxHeight = std::min(TruncatedProduct(pressBounds.getHeight(), 1.0 / zoom), room);
}

void ScaleCornerComponent::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    const auto offset = e.getOffsetFromDragStart();
    limits.ApplyTo(*parent, 0, 0, static_cast<int>(pressBounds.getWidth()) + offset.x,
                    static_cast<int>(pressBounds.getHeight()) + offset.y);
}

void ScaleCornerComponent::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    float sum = referenceWidth;
    for (IWindowResizer* resizer : resizers)
        if (auto* button = dynamic_cast<Button*>(resizer); button != nullptr && button->GetToggleState())
            sum += static_cast<float>(resizer->widthResize);
    const float target = sum > 0.0f ? static_cast<float>(parent->getWidth()) / sum : 0.0f;
    std::vector<int> widths;
    const std::vector<Resolution>* resolutions = builder != nullptr ? &builder->GetShared().mResolutions : nullptr;
    if (resolutions != nullptr)
        for (const auto& resolution : *resolutions)
            widths.push_back(resolution.width);
    const std::size_t index = referenceWidth > 0.0f ? NearestResolution(widths, referenceWidth, target) : 0;
    // A size change of its own makes the view lay out again even when the resolution stays.
    const int nudge = index == 0 ? 10 : -10;
    limits.ApplyTo(*parent, 0, 0, parent->getWidth() + nudge, parent->getHeight() + nudge);
    parent->mFrozen = false;
    parent->mRefreshRequested = true;
    if (resolutions != nullptr && !resolutions->empty())
    {
        builder->SetResolution((*resolutions)[index].name);
        // The resolution is applied while the view holds its size back from the host: one more
        // layout pass, now outside it, lets the editor's window follow.
        if (SmartComponent* root = builder->GetRootComponent())
            root->UpdateLayout();
    }
    CTiming timing("Reload Cache after ScaleCornerComponent change", kLogInfo, true, "timing", 0);
}

void ScaleCornerComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component != nullptr && component == getParentComponent())
        StickToCorner(*this, *component);
}

void ScaleCornerComponent::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    const auto* entry = parent != nullptr ? parent->FindChildEntry(this) : nullptr;
    const float layoutWidth = entry != nullptr && entry->unscaledW > 0.0 ? static_cast<float>(entry->unscaledW)
                                                                         : static_cast<float>(getWidth());
    const float s = layoutWidth * GetZoomFactor();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    for (const float k : {0.25f, 0.5f, 0.75f})
    {
        g.setColour(juce::Colour(0xff555555));
        g.drawLine(w - k * s, h, w, h - k * s, 1.0f);
        g.setColour(juce::Colour(0xffd3d3d3));
        g.drawLine(w - k * s - 1.0f, h, w, h - k * s - 1.0f, 1.0f);
    }
}

// ----- ResizableCornerComponent -----

std::unique_ptr<ResizableCornerComponent> ResizableCornerComponent::Create(const rapidxml::xml_node<char>& node,
                                                                           const std::string& name, SShared& shared)
{
    auto handle = std::make_unique<ResizableCornerComponent>(name);
    if (const auto* mode = node.first_attribute(GenNames::kMode.data(), GenNames::kMode.size()))
    {
        const std::string_view text(mode->value(), mode->value_size());
        handle->uniform = text == GenNames::kModeUniform;
        handle->vertical = text == GenNames::kModeVertical;
        handle->horizontal = text == GenNames::kModeHorizontal;
    }
    handle->minimumWidth = ReadCornerExpression(node, GenNames::kMinWidth, shared, 0);
    handle->minimumHeight = ReadCornerExpression(node, GenNames::kMinHeight, shared, 0);
    handle->maximumHeight = ReadCornerExpression(node, GenNames::kMaxHeight, shared, SSizeLimits::kNoLimit);
    handle->limits.minWidth = handle->minimumWidth;
    handle->limits.minHeight = handle->minimumHeight;
    handle->setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    return handle;
}

ResizableCornerComponent::ResizableCornerComponent(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
}

ResizableCornerComponent::~ResizableCornerComponent()
{
    if (auto* parent = mListenedParent.getComponent())
        parent->RemoveListener(this);
}

void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
    {
        parent->AddListener(this);
        mListenedParent = parent;
    }
}

void ResizableCornerComponent::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    pressBounds = parent->getBounds();
    if (uniform)
        limits.fixedAspectRatio = parent->getHeight() > 0
                                       ? std::max(0.0, static_cast<double>(parent->getWidth()) / parent->getHeight())
                                       : 0.0;
    const double zoom = GetZoomFactor();
    const int room = ScreenRoomBelow(*parent);
    limits.minWidth = TruncatedProduct(zoom, minimumWidth);
    limits.minHeight = std::min(TruncatedProduct(zoom, minimumHeight), room);
    limits.maxHeight = std::min(TruncatedProduct(zoom, maximumHeight), room);
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    const auto offset = e.getOffsetFromDragStart();
    auto request = pressBounds;
    if (!vertical)
        request.setWidth(pressBounds.getWidth() + offset.x);
    if (!horizontal)
        request.setHeight(pressBounds.getHeight() + offset.y);
    limits.ApplyTo(*parent, request.getX(), request.getY(), request.getWidth(), request.getHeight());
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    CTiming timing("Reload Cache after ResizableCornerComponent change", kLogInfo, true, "timing", 0);
}

void ResizableCornerComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component != nullptr && component == getParentComponent())
        StickToCorner(*this, *component);
}

void ResizableCornerComponent::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), isMouseOverOrDragging(),
                                       isMouseButtonDown());
}
} // namespace Korvane::JuceKorvaneLib
