#pragma once
// The jacks of the patch-cable manager: inputs bound to a connection parameter, outputs named by
// the items of that parameter.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "cableinput": the end of a cable. Its discrete parameter says which output feeds it; the
/// cable manager reads and writes it (the jack binds no view). "none-index" and "bypass-index"
/// are the items meaning not connected and bypass (-1: none).
class CableInput : public DeclarativeUI::SmartComponent
{
public:
    /// Throws CException for a malformed index.
    static std::unique_ptr<CableInput> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    CableInput(const std::string& name, uint32_t paramId) : SmartComponent(name), mParamId(paramId) {}

    uint32_t mParamId;
    int32_t mNoneIndex = -1;
    int32_t mBypassIndex = -1;
};

/// "cableoutput": the source of cables, standing for the item "out-target" of the inputs'
/// parameters; its cables take "cable-color".
class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    /// Throws CException without "out-target".
    static std::unique_ptr<CableOutput> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared);
    CableOutput(const std::string& name, std::string target) : SmartComponent(name), mTarget(std::move(target)) {}

    std::string mTarget;
    uint32_t mCableColour = 0;
};

/// The stacking of the jacks that take several cables and draw a highlight ring while the ring
/// flag is set (brighter and thicker while hovered).
class IStackableCableIO
{
public:
    virtual ~IStackableCableIO() = default;
    /// Marks one more cable; answers its place in the jack's stack.
    virtual int32_t AddConnection() = 0;
    virtual void RemoveConnection() = 0;
    virtual bool CanAddConnection() const = 0;
    virtual int32_t GetConnectionCount() const = 0;

    /// The ring of a jack of that size: (square, colour, thickness).
    static void PaintRing(juce::Graphics& g, int width, int height, uint32_t colour, bool hover);

    bool mRing = false;
    bool mHover = false;
};

/// "stackable_cableinput": an input that holds at most one cable; its second parameter is kept.
class StackableCableInput : public CableInput, public IStackableCableIO
{
public:
    static std::unique_ptr<StackableCableInput> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared);
    StackableCableInput(const std::string& name, uint32_t paramId, uint32_t secondParamId)
        : CableInput(name, paramId), mSecondParamId(secondParamId)
    {
    }
    int32_t AddConnection() override
    {
        mFree = false;
        return 0;
    }
    void RemoveConnection() override { mFree = true; }
    bool CanAddConnection() const override { return mFree; }
    int32_t GetConnectionCount() const override { return mFree ? 0 : 1; }
    void PaintContent(juce::Graphics& g) override
    {
        if (mRing)
            PaintRing(g, getWidth(), getHeight(), mHighlightColour, mHover);
    }
    bool RegisterSlotImpl(const std::string& name) override;

    bool mFree = true;
    uint32_t mSecondParamId;
    uint32_t mHighlightColour = 0x99FF0000u;
};

/// "stackable_cableoutput": an output that feeds up to "stack-max" cables.
class StackableCableOutput : public CableOutput, public IStackableCableIO
{
public:
    static std::unique_ptr<StackableCableOutput> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);
    StackableCableOutput(const std::string& name, std::string target, int32_t maximum)
        : CableOutput(name, std::move(target)), mMaximum(maximum)
    {
    }
    int32_t AddConnection() override { return mCount++; }
    void RemoveConnection() override { --mCount; }
    bool CanAddConnection() const override { return mCount < mMaximum; }
    int32_t GetConnectionCount() const override { return mCount; }
    void PaintContent(juce::Graphics& g) override
    {
        if (mRing)
            PaintRing(g, getWidth(), getHeight(), mHighlightColour, mHover);
    }
    bool RegisterSlotImpl(const std::string& name) override;

    int32_t mCount = 0;
    int32_t mMaximum;
    uint32_t mHighlightColour = 0x9900FF29u;
};

} // namespace Korvane::JuceKorvaneLib
