#include "widgets/samples/SampleViewer.h"

#include "lookandfeel/AColour.h"
#include <math/ArithmeticExpression.h>
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "widgets/samples/SampleGLState.h"
#include "widgets/samples/SampleWidgetNames.h"

#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace Names = SampleWidgetNames;

SampleViewer::SampleViewer(const std::string& name, MultiSampleMemory* memory, uint64_t listenSlot)
    : SmartComponent(name), Listener(memory, listenSlot)
{
    mOpenGLRendered = true;
    RegisterSignal(Names::kZoomChanged, DeclarativeUI::e_void_double_double, &mZoomChanged);
    RegisterSignal(Names::kLengthChanged, DeclarativeUI::e_void_double, &mLengthChanged);
    RegisterSignal(Names::kSampleLength, DeclarativeUI::e_void_int, &mSampleLength);
    RegisterSignal(Names::kSampleLengthAndSR, DeclarativeUI::e_void_double_double, &mSampleLengthAndSR);
    RegisterSignal(Names::kClickOnEmptyWaveform, DeclarativeUI::e_void_void, &mClickOnEmptyWaveform);
    RegisterSlot<void(double, double)>(Names::kNewZoom, DeclarativeUI::e_void_double_double,
                                       [this](double width, double start) { SetZoom(width, start); });
    RegisterSlot<void(int)>(Names::kListenSlot, DeclarativeUI::e_void_int, [this](int slot) {
        if (mMemory == nullptr)
            return;
        mMemory->RemoveListener(this, mListenIndex);
        mListenIndex = slot < 0 ? MultiSampleMemory::kAllSlots : static_cast<uint64_t>(slot);
        mMemory->AddListener(this, mListenIndex);
        SampleChanged(mListenIndex);
    });
    RegisterSlot<void(const std::string&)>(Names::kSetCurveColor, DeclarativeUI::e_void_string,
                                           [this](const std::string& text) {
                                               mCurveColour = ParseCurveColour(text);
                                               RebuildOutlines();
                                           });
}

SampleViewer::~SampleViewer() = default;

uint32_t SampleViewer::ParseCurveColour(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 16);
    if (end == begin || errno == ERANGE)
        return 0x00FFFFFFu;
    return static_cast<uint32_t>(value & 0xFFFFFFFFULL);
}

std::unique_ptr<SampleViewer> SampleViewer::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   MultiSampleMemory* memory, DeclarativeUI::SShared& shared)
{
    const std::string element(node.name(), node.name_size());
    const std::string slotText = XMLUtils::GetRequiredAttributeString(Names::kListenSlotAttribute, &node, nullptr,
                                                                      shared.mStringConstants, element);
    uint64_t slot = MultiSampleMemory::kAllSlots;
    if (slotText != "all")
        slot = static_cast<uint64_t>(ArithmeticExpression::Evaluate(slotText, shared.mNumericConstants));
    auto viewer = std::make_unique<SampleViewer>(name, memory, slot);
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback(Names::kCurveColor, &node, style))
        viewer->mCurveColour = AColour::GetColourFromAttribute(colour, shared).getARGB();
    return viewer;
}

void SampleViewer::GetMargins(int& horizontal, float& vertical, int, int height) const
{
    horizontal = 0;
    vertical = static_cast<float>(height) * 0.05f;
}

void SampleViewer::SetZoom(double width, double start)
{
    // A window outside the sample would read frames that do not exist.
    if (!(width == width) || !(start == start))
        return;
    mZoomStart = std::clamp(start, 0.0, 1.0);
    mZoomEnd = std::clamp(start + width, mZoomStart, 1.0);
    RebuildOutlines();
}

void SampleViewer::SampleChanged(uint64_t)
{
    mZoomChangedPending = true;
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mZoomChanged(1.0, 0.0);
    const auto sample = mMemory != nullptr && mListenIndex < mMemory->GetSampleCount()
                            ? mMemory->GetSampleSnapshot(mListenIndex)
                            : nullptr;
    if (sample != nullptr && sample->channels != 0)
    {
        const int n = static_cast<int>(sample->frameCount & 0xFFFFFFFFu);
        const float r = sample->sampleRate;
        mLengthChanged(r > 0.0f ? static_cast<double>(static_cast<float>(n) / r) : 0.0);
        mSampleLength(n);
        mSampleLengthAndSR(static_cast<double>(n), static_cast<double>(r));
    }
    else
    {
        mSampleLength(0);
        mSampleLengthAndSR(0.0, 1.0);
    }
    RebuildOutlines();
}

void SampleViewer::RebuildOutlines()
{
    std::vector<std::vector<float>> outlines;
    const auto sample = mMemory != nullptr && mListenIndex < mMemory->GetSampleCount()
                            ? mMemory->GetSampleSnapshot(mListenIndex)
                            : nullptr;
    const double frames = sample != nullptr ? static_cast<double>(sample->frameCount) : 0.0;
    const double visible = (mZoomEnd - mZoomStart) * frames;
    const int columns = mDrawableWidth > 0.0f ? static_cast<int>(mDrawableWidth) : 0;
    if (sample != nullptr && sample->channels != 0 && visible > 0.0 && columns > 0)
    {
        const float half = mDrawableHeight * 0.5f;
        const float centre = static_cast<float>(getHeight()) * 0.5f;
        const float z = GetZoomFactor();
        const float s = static_cast<float>(visible / static_cast<double>(mDrawableWidth));
        const auto count = static_cast<int64_t>(sample->frameCount);
        for (int c = 0; c < (sample->channels == 2 ? 2 : 1); ++c)
        {
            const std::vector<float>& x = c == 0 ? sample->left : sample->right;
            const auto frameCount = std::min<int64_t>(count, static_cast<int64_t>(x.size()));
            std::vector<float> points(static_cast<std::size_t>(4 * columns));
            float p = static_cast<float>(mZoomStart * frames);
            auto at = [&](int64_t i) { return i >= 0 && i < frameCount ? x[static_cast<std::size_t>(i)] : 0.0f; };
            int64_t first = static_cast<int64_t>(p);
            for (int j = 0; j < columns; ++j)
            {
                float upper = centre, lower = centre;
                if (s >= 1.0f)
                {
                    p += s;
                    const int64_t last = std::min<int64_t>(static_cast<int64_t>(p), frameCount);
                    float high = std::numeric_limits<float>::lowest(), low = std::numeric_limits<float>::max();
                    for (int64_t i = std::max<int64_t>(first, 0); i < last; ++i)
                    {
                        high = std::max(high, x[static_cast<std::size_t>(i)]);
                        low = std::min(low, x[static_cast<std::size_t>(i)]);
                    }
                    first = last;
                    // A column over no frame (past the end) shows the centre line.
                    if (high < low)
                        high = low = 0.0f;
                    upper = high * half + centre;
                    lower = std::min(upper - 4.0f * z, low * half + centre);
                }
                else
                {
                    const auto i = static_cast<int64_t>(std::floor(p));
                    const float f = p - static_cast<float>(i);
                    const float a = at(i - 1), b = at(i), cc = at(i + 1), d = at(i + 2);
                    const float D = cc - b, E = d - a;
                    const float c1 = (cc - a) / 2.0f, c2 = (a + cc) / 2.0f - b, c3 = 4.5f * D - 1.5f * E,
                                c4 = -7.5f * D + 2.5f * E, c5 = 3.0f * D - E;
                    const float y = b + f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * c5))));
                    upper = y * half + centre;
                    lower = upper - 4.0f * z;
                    p += s;
                }
                points[static_cast<std::size_t>(2 * j)] = static_cast<float>(j);
                points[static_cast<std::size_t>(2 * j + 1)] = upper;
                const auto back = static_cast<std::size_t>(2 * (2 * columns - 1 - j));
                points[back] = static_cast<float>(j);
                points[back + 1] = lower;
            }
            outlines.push_back(std::move(points));
        }
    }
    {
        std::lock_guard<std::mutex> lock(mDrawLock);
        mOutlines = std::move(outlines);
        mDrawColour = mCurveColour;
    }
    repaint();
    if (auto* context = GetContext(); context != nullptr && context->mOpenGLContext != nullptr)
        context->mOpenGLContext->triggerRepaint();
}

std::vector<std::vector<float>> SampleViewer::GetOutlines() const
{
    std::lock_guard<std::mutex> lock(mDrawLock);
    return mOutlines;
}

void SampleViewer::Emit(double width, double start)
{
    mZoomChanged(width, start);
}

void SampleViewer::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr)
        return;
    DrawWithSavedGLState([this] {
        juce::gl::glOrtho(0.0, getWidth(), 0.0, getHeight(), -1.0, 1.0);
        OpenGLGraphicalUtility::GLScreenPainter painter;
        DrawOutlines(painter);
    });
}

void SampleViewer::DrawOutlines(ScreenPainter& painter)
{
    std::vector<std::vector<float>> outlines;
    uint32_t colour = 0;
    {
        std::lock_guard<std::mutex> lock(mDrawLock);
        outlines = mOutlines;
        colour = mDrawColour;
    }
    const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Colour c(colour);
    for (const auto& outline : outlines)
        if (!outline.empty())
            painter.FillWithStencil(outline, [&] {
                painter.SetColour(c);
                painter.FillRect(0.0f, 0.0f, w, h);
            }, ScreenPrimitive::kTriangleFan);
    // What the drawing announces reaches the other widgets on the message thread.
    juce::Component::SafePointer<SampleViewer> self(this);
    juce::MessageManager::callAsync([self] {
        if (self == nullptr || !self->mZoomChangedPending)
            return;
        self->mZoomChangedPending = false;
        if (self->mZoomEnd != self->mZoomStart)
            self->Emit(self->mZoomEnd - self->mZoomStart, self->mZoomStart);
    });
}

void SampleViewer::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    int horizontal = 0;
    GetMargins(horizontal, mVerticalMargin, getWidth(), getHeight());
    mDrawableWidth = static_cast<float>(getWidth() - 2 * horizontal);
    mDrawableHeight = static_cast<float>(getHeight()) - 2.0f * mVerticalMargin;
    RebuildOutlines();
}

void SampleViewer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    RebuildOutlines();
}

void SampleViewer::mouseDown(const juce::MouseEvent&)
{
    std::lock_guard<std::mutex> lock(mDrawLock);
    const bool empty = mOutlines.empty() || mOutlines.front().empty();
    if (empty)
        juce::MessageManager::callAsync([self = juce::Component::SafePointer<SampleViewer>(this)] {
            if (self != nullptr)
                self->mClickOnEmptyWaveform();
        });
}

void SampleViewer::PaintContent(juce::Graphics& g)
{
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(mDrawLock);
        empty = mOutlines.empty() || mOutlines.front().empty();
    }
    if (empty)
        DrawText(g, false);
    if (HasAttachedOpenGLContext())
        return;
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawOutlines(painter);
}
} // namespace Korvane::JuceKorvaneLib
