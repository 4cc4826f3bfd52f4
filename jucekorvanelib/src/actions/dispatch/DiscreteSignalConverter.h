#pragma once
// UI actions that turn an index into one of the values a layout lists and emit it.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{

/// Index -> value of a declared type, emitted on the type's signal. The values are the "child"
/// elements of the layout element, in order. The index comes from a signal connected to the
/// slot "Convert" (or "ConvertVoid", which emits every value in turn). Message thread only.
class DiscreteSignalConverter : public DeclarativeUI::Signals,
                                public DeclarativeUI::Slots,
                                public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;

    /// The value type ("type" attribute).
    enum class EType
    {
        String = 0,
        Color = 1,
        Int = 2,
        Double = 3,
        StringInt = 4,
        IntInt = 5,
        IntIntInt = 6,
        DoubleDouble = 7
    };

    /// One possible value (one "child" element); fields the type does not use stay empty.
    struct SChildInfo
    {
        std::string text;
        /// Colour as 8 upper-case hexadecimal digits, alpha first.
        std::string colourText;
        int32_t int1 = 0;
        int32_t int2 = 0;
        int32_t int3 = 0;
        double double1 = 0.0;
        double double2 = 0.0;
        /// The child carries no value: selecting it emits nothing.
        bool ignored = false;
    };

    DiscreteSignalConverter(const std::string& title, EType type, std::vector<SChildInfo> children);
    ~DiscreteSignalConverter() override;

    /// "discrete_signal_converter".
    static std::unique_ptr<DiscreteSignalConverter> Create(const Node& node, const std::string& title,
                                                           DeclarativeUI::SShared& shared);
    /// Reads "type" and the "child" elements (through the pre-processor). `elementName` names
    /// the element in error texts. Throws CException on a bad type or child.
    static void GetTypeAndChildrenInfo(const Node& node, const std::string& title, DeclarativeUI::SShared& shared,
                                       EType& type, std::vector<SChildInfo>& children, const std::string& elementName);
    /// The output signal of a type; throws for a type outside the eight.
    static std::string GetSignalName(EType type, const std::string& elementName = "discrete_signal_converter");

    /// Connects the source's signal to "ConvertVoid" (no arguments) or "Convert" (any other).
    virtual bool ConnectInput(DeclarativeUI::Signals& source, const std::string& signalName);
    /// Connects the output signal of the type to the target's slot (the text may adapt arguments).
    virtual bool ConnectOutput(DeclarativeUI::Slots& target, const std::string& slotText);

    /// Emits the value of child `index` (see the class comment); out-of-range indices, ignored
    /// children and a disabled converter emit nothing. A string converter without children emits
    /// the index itself as text, always.
    void Convert(int index);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    EType GetType() const { return mType; }
    const std::vector<SChildInfo>& GetChildren() const { return mChildren; }
    bool IsEnabled() const { return mEnabled; }

protected:
    EType mType;
    std::vector<SChildInfo> mChildren;
    bool mEnabled = true;

private:
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mDoubleDoubleChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mIntIntChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int_int> mIntIntIntChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int> mStringIntChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mStringChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mColorChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mDoubleChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mIntChanged;
};

/// A converter whose index is a constant of the layout ("constant"); it emits once, when its
/// output is connected.
class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    DiscreteConstantConverter(const std::string& title, EType type, std::vector<SChildInfo> children);

    /// "discrete_constant_converter": "constant" is required, 0 to the number of children.
    static std::unique_ptr<DiscreteConstantConverter> Create(const Node& node, const std::string& title,
                                                             DeclarativeUI::SShared& shared);

    bool ConnectOutput(DeclarativeUI::Slots& target, const std::string& slotText) override;
    int32_t GetConstantIndex() const { return mConstantIndex; }

private:
    int32_t mConstantIndex = -1;
};

} // namespace Korvane::JuceKorvaneLib
