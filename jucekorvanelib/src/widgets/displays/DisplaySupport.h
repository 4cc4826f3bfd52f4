#pragma once
// What the display widgets share: their attribute readers (node first, then its predefined
// style), the hand-over of a drawing snapshot from the message thread to the render thread,
// and small numeric guards.

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IValueStream.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IParameterControllerGenerator;
}

namespace Korvane::JuceKorvaneLib::Displays
{
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

/// The attributes of one widget node, each looked up on the node, then on its predefined style,
/// numbers evaluated over the layout's constants. Every reader throws CException on a malformed
/// value (the readers of the basic tools name the attribute).
class NodeReader
{
public:
    NodeReader(const Node& node, DeclarativeUI::SShared& shared);

    const Node& GetNode() const { return mNode; }
    const Node* GetStyle() const { return mStyle; }
    DeclarativeUI::SShared& GetShared() const { return mShared; }
    std::string_view GetElementName() const;

    const Attribute* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    /// "1"/"true"/"0"/"false", or a numeric constant's name.
    bool Bool(std::string_view name, bool defaultValue) const;
    float Float(std::string_view name, float defaultValue, float maximum = 3.4028235e38f) const;
    double Double(std::string_view name, double defaultValue, double maximum = 1.7976931348623157e308) const;
    int Int(std::string_view name, int defaultValue, int maximum = 2147483647) const;
    uint64_t Unsigned(std::string_view name, uint64_t defaultValue, uint64_t maximum = ~uint64_t(0)) const;
    juce::Colour Colour(std::string_view name, juce::Colour defaultValue) const;
    /// The text after the constants' substitution, or the default.
    std::string Text(std::string_view name, const std::string& defaultValue = {}) const;

private:
    const Node& mNode;
    const Node* mStyle;
    DeclarativeUI::SShared& mShared;
};

/// The latest drawing snapshot of a widget: published whole by the message thread, copied whole
/// by the render thread, under one small lock held only for the copy.
template <typename Frame>
class FrameHandOver
{
public:
    void Publish(Frame frame)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mFrame = std::move(frame);
        ++mSerial;
    }
    /// A copy of the latest frame and its serial number (0 before the first).
    Frame Take(uint64_t* serial = nullptr) const
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (serial != nullptr)
            *serial = mSerial;
        return mFrame;
    }
    uint64_t GetSerial() const
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mSerial;
    }

private:
    mutable std::mutex mLock;
    Frame mFrame {};
    uint64_t mSerial = 0;
};

/// The controller's stream behind a stream parameter, or null (no streams in this GUI, no such
/// stream yet).
std::shared_ptr<DeclarativeUI::IValueStream> FindStream(DeclarativeUI::IParameterControllerGenerator* generator,
                                                        uint32_t paramId);

/// The default colour of curves and legends.
inline constexpr juce::uint32 kBisque = 0xFFFFE4C4;

/// hi − lo when it is above 0, else 1: the span a mapping may divide by.
inline float SafeSpan(float lo, float hi)
{
    const float span = hi - lo;
    return span > 0.0f ? span : 1.0f;
}

/// A colour with its alpha replaced.
inline juce::Colour WithAlphaByte(juce::Colour colour, int alpha)
{
    return colour.withAlpha(static_cast<juce::uint8>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)));
}

/// The alpha of `colour` multiplied by `factor`, rounded and capped to 0 … 255.
inline juce::Colour WithAlphaTimes(juce::Colour colour, float factor)
{
    return WithAlphaByte(colour, static_cast<int>(std::lround(static_cast<float>(colour.getAlpha()) * factor)));
}

} // namespace Korvane::JuceKorvaneLib::Displays
