#pragma once
// The drawable element: a named thing drawn inside an area of a given size.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// A drawable element with a name (used in every error message) and the size of its area.
class IDrawable
{
public:
    explicit IDrawable(std::string name) : mName(std::move(name)) {}
    virtual ~IDrawable() = default;

    /// Sets the size of the area the drawable lives in (its owner's size).
    virtual void SetSize(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    /// Draws into the graphics context; message thread.
    virtual void Draw(juce::Graphics& g) = 0;

    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }

protected:
    std::string mName;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

} // namespace Korvane::JuceKorvaneLib
