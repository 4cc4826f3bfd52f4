// Text layout and drawing of ADrawable.
#include "graphics/ADrawable.h"

#include <cctype>
#include <cmath>
#include <set>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string ApplyCase(const std::string& text, int32_t textCase)
{
    std::string copy = text;
    if (textCase == 1)
        for (char& c : copy)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return copy;
}

int CountLines(juce::GlyphArrangement& glyphs)
{
    std::set<int> tops;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph(i);
        tops.insert(static_cast<int>(glyph.getTop()));
    }
    return static_cast<int>(tops.size());
}
} // namespace

juce::Rectangle<int> ADrawable::GetTextArea() const
{
    const float W = static_cast<float>(mWidth), H = static_cast<float>(mHeight);
    const int x = static_cast<int>((mRelX + mTextX) * W);
    const int y = static_cast<int>((mRelY + mTextY) * H);
    const int w = mTextW > 0.0f ? static_cast<int>(mTextW * mRelW * W) : static_cast<int>(mRelW * W - mTextX * W);
    const int h = mTextH > 0.0f ? static_cast<int>(mTextH * mRelH * H) : static_cast<int>(mRelH * H - mTextY * H);
    return {x, y, w, h};
}

juce::GlyphArrangement ADrawable::LayoutMultilineText(const std::string& text, int x, int y, int w, int h,
                                                      bool ellipsize, float& verticalOffset) const
{
    const juce::Font font = GetFont();
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())),
                            static_cast<float>(x), 0.0f, static_cast<float>(w),
                            juce::Justification(mJustification).getOnlyHorizontalFlags());

    if (ellipsize && glyphs.getNumGlyphs() > 0)
    {
        const auto& first = glyphs.getGlyph(0);
        const float limit = first.getTop() + static_cast<float>(h);
        int k = -1;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph(i);
            if (glyph.getBottom() > limit)
            {
                k = i;
                break;
            }
        }
        if (k > 0)
        {
            const int e = static_cast<int>(std::ceil(font.getStringWidthFloat("...")));
            const float F = static_cast<float>(x + w - e);
            int end = -1;
            const auto& before = glyphs.getGlyph(k - 1);
            if (before.getRight() < F)
                end = k - 1;
            else
            {
                for (int i = k - 1; i >= 1; --i)
                {
                    const auto& glyph = glyphs.getGlyph(i);
                    if (glyph.isWhitespace() && glyphs.getGlyph(i - 1).getRight() < F)
                    {
                        end = i - 1;
                        break;
                    }
                }
            }
            if (end > 0)
            {
                const auto& last = glyphs.getGlyph(end);
                const float right = last.getRight();
                const float baseline = last.getBaselineY();
                glyphs.removeRangeOfGlyphs(end + 1, -1);
                glyphs.addLineOfText(font, "...", right, baseline);
            }
        }
    }

    const auto bounds = glyphs.getBoundingBox(0, -1, true);
    verticalOffset = static_cast<float>(y) - bounds.getY();
    const juce::Justification justification(mJustification);
    const int remaining = h - static_cast<int>(bounds.getHeight());
    if (justification.testFlags(juce::Justification::bottom))
        verticalOffset += static_cast<float>(remaining);
    else if (justification.testFlags(juce::Justification::verticallyCentred))
        verticalOffset += static_cast<float>(remaining / 2);
    return glyphs;
}

juce::Rectangle<float> ADrawable::GetTextBounds(const std::string& text, bool ellipsize) const
{
    if (text.empty())
        return {};
    const std::string shown = ApplyCase(text, mTextCase);
    const auto area = GetTextArea();
    float offset = 0.0f;
    const auto glyphs =
        LayoutMultilineText(shown, area.getX(), area.getY(), area.getWidth(), area.getHeight(), ellipsize, offset);
    return glyphs.getBoundingBox(0, -1, true).translated(0.0f, offset);
}

void ADrawable::DrawText(juce::Graphics& g, bool ellipsize)
{
    if (mText.empty() || !mTextDisplay)
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mTextColour);
    const juce::Font font = GetFont();
    g.setFont(font);
    const std::string shown = ApplyCase(mText, mTextCase);
    const juce::String text = juce::String::fromUTF8(shown.c_str(), static_cast<int>(shown.size()));
    const auto area = GetTextArea();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (mTextRotation != 0.0f && std::isfinite(mTextRotation))
    {
        const float px = mRotationStyle == kRotationLeft ? static_cast<float>(x) : static_cast<float>(x + w / 2);
        const float py = mRotationStyle == kRotationLeft ? static_cast<float>(y) : static_cast<float>(y + h / 2);
        g.addTransform(juce::AffineTransform::rotation(mTextRotation, px, py));
    }

    const juce::Justification justification(mJustification);
    if (mMultiline)
    {
        float offset = 0.0f;
        const auto glyphs = LayoutMultilineText(shown, x, y, w, h, ellipsize, offset);
        glyphs.draw(g, juce::AffineTransform::translation(0.0f, offset));
    }
    else if (mFitted)
    {
        juce::Font current = font;
        juce::GlyphArrangement glyphs;
        mLastFittedLayoutCount = 0;
        for (;;)
        {
            glyphs.clear();
            glyphs.addFittedText(current, text, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                 static_cast<float>(h), justification, mFittedMaxLines, mFittedHorizontalSqueeze);
            ++mLastFittedLayoutCount;
            if (CountLines(glyphs) <= mFittedMaxLines || current.getHeight() <= 8.0f)
                break;
            current.setHeight(juce::jlimit(0.1f, 10000.0f, current.getHeight() - 0.1f));
        }
        glyphs.draw(g);
    }
    else if (mTextGlow && mTextColour.getAlpha() != 0)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(font, text, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                             static_cast<float>(h), justification, mFittedMaxLines, mFittedHorizontalSqueeze);
        juce::Path path;
        glyphs.createPath(path);
        const int r = static_cast<int>(h * 0.5);
        double previous = 0.0;
        for (int i = r; i >= 0 && h > 0; --i)
        {
            const double a = std::exp(-std::pow(4.0 * i / h, 2.0));
            const double alpha = std::min(255.0, std::round((a - previous) / (1.0 - previous) * 18.0));
            g.setColour(mTextColour.withAlpha(static_cast<juce::uint8>(std::max(0.0, alpha))));
            g.strokePath(path, juce::PathStrokeType(static_cast<float>(i) + 1.0f, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
            previous = a;
        }
        g.setColour(mTextColour);
        g.fillPath(path);
    }
    else if (g.clipRegionIntersects(area))
    {
        // The toolkit's own single-block drawing lays out alike but keeps each layout in a cache
        // of the process (the last 128, each with room for 128 glyphs), which stays in the host
        // after the editor goes: the layout is made at each paint, as the other layouts are.
        LayoutSingleLine(font, text, area.toFloat(), justification, ellipsize).draw(g);
    }
}

juce::GlyphArrangement ADrawable::LayoutSingleLine(const juce::Font& font, const juce::String& text,
                                                   juce::Rectangle<float> area, juce::Justification justification,
                                                   bool ellipsize)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText(font, text, 0.0f, 0.0f, area.getWidth(), ellipsize);
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         justification);
    return glyphs;
}

} // namespace Korvane::JuceKorvaneLib
