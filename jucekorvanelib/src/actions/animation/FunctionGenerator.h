#pragma once
// A UI action that writes a periodic function of time into a parameter (layout element
// "function-generator"): square, ramp, exponential, sines and random values.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Every increment time it computes the next value of its function and sets it on the first
/// parameter it is bound to; a second bound parameter sets the period between "max-time" (at 0)
/// and the increment time (at 1). Values stay within the parameter's range 0..1. It runs from
/// creation to destruction. Message thread only.
class FunctionGenerator : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots,
                          private juce::Timer
{
public:
    enum FunctionType : int
    {
        kSquare = 0,
        kLinear,
        kExponential,
        kSine,
        kCosine,
        kPureSine,
        kPureCosine,
        kRandom
    };

    /// What the constructor takes: the values of the node's attributes.
    struct Settings
    {
        int incrementTimeMs = 0;
        int functionTimeMs = 0;
        int maxTimeMs = 10000;
        bool reversed = false;
        float minValue = 0.0f;
        float maxValue = 1.0f;
        FunctionType type = kSquare;
    };

    FunctionGenerator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds, const Settings& settings, bool start = true);
    ~FunctionGenerator() override;

    /// The creator of "function-generator". Throws CException for an increment time below 1 or
    /// not below half the function time, an unknown function, a reversed range or more than two
    /// parameters.
    static std::unique_ptr<FunctionGenerator> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    /// The function's number for its layout name; -1 for another name.
    static int FunctionTypeOf(const std::string& name);

    /// One increment (what the timer runs): the next value, written to the parameter.
    void Step();
    float GetCurrentValue() const { return mCurrentValue; }
    int GetCounter() const { return mCounter; }
    int GetNbIncrements() const { return mNbIncrements; }
    FunctionType GetFunctionType() const { return mFunctionType; }

    // IViewControlled
    void UpdateViewFromModel(uint32_t) override {}
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    void timerCallback() override { Step(); }
    float RestartValue() const;
    float ValueAt(int counter) const;

    /// The last value written.
    float mCurrentValue;
    /// The increment within the period.
    int mCounter = 0;
    /// The timer's period.
    int mIncrementTimeMs;
    /// The length of one period (recomputed at every increment from a second parameter).
    int mFunctionTimeMs;
    /// The longest period a second parameter sets (at its value 0).
    int mMaxTimeMs;
    /// The ramps run downwards.
    bool mReversed;
    /// The range of the written values, inside 0..1.
    float mMinValue;
    float mMaxValue;
    int mNbIncrements;
    /// The function in use: the configured one, or "square" while a period holds fewer than two increments.
    FunctionType mFunctionType;
    /// The function the node names.
    FunctionType mConfiguredType;
};

} // namespace Korvane::JuceKorvaneLib
