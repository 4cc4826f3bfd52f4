#include "actions/dispatch/DiscreteSignalConverter.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
struct TypeRow
{
    const char* text;
    const char* signal;
};

const TypeRow kTypes[] = {{"string", "StringChanged"},         {"color", "ColorChanged"},
                          {"int", "IntChanged"},               {"double", "DoubleChanged"},
                          {"string_int", "StringIntChanged"},  {"int_int", "IntIntChanged"},
                          {"int_int_int", "IntIntIntChanged"}, {"double_double", "DoubleDoubleChanged"}};

int32_t ReadInt(const char* name, const rapidxml::xml_node<char>& child, const SShared& shared)
{
    return XMLUtils::ReadRequiredBoundedIntAttribute<int>(name, &child, nullptr, shared.mNumericConstants,
                                                           std::numeric_limits<int>::max(), {});
}

double ReadDouble(const char* name, const rapidxml::xml_node<char>& child, const SShared& shared)
{
    return XMLUtils::ReadNodeDoubleAttribute(name, &child, nullptr, shared.mNumericConstants,
                                             std::numeric_limits<double>::max());
}
} // namespace

DiscreteSignalConverter::DiscreteSignalConverter(const std::string& title, EType type, std::vector<SChildInfo> children)
    : ISmartComponentListener(title), mType(type), mChildren(std::move(children))
{
    RegisterSlot<void(int)>("Convert", e_void_int, [this](int index) { Convert(index); });
    RegisterSlot<void()>("ConvertVoid", e_void_void, [this] {
        for (int i = 0; i < static_cast<int>(mChildren.size()); ++i)
            Convert(i);
    });
    if (mType == EType::String || mType == EType::Color)
        RegisterSlot<void(const std::string&, int)>("ChangeChildValue", e_void_string_int,
                                                    [this](const std::string& value, int index) {
                                                        if (index < 0 || index >= static_cast<int>(mChildren.size()))
                                                            return;
                                                        auto& child = mChildren[static_cast<std::size_t>(index)];
                                                        (mType == EType::String ? child.text : child.colourText) = value;
                                                    });
    else if (mType == EType::Int)
        RegisterSlot<void(int, int)>("ChangeChildValue", e_void_int_int, [this](int value, int index) {
            if (index >= 0 && index < static_cast<int>(mChildren.size()))
                mChildren[static_cast<std::size_t>(index)].int1 = value;
        });
    RegisterSignal("DoubleDoubleChanged", e_void_double_double, &mDoubleDoubleChanged);
    RegisterSignal("IntIntChanged", e_void_int_int, &mIntIntChanged);
    RegisterSignal("IntIntIntChanged", e_void_int_int_int, &mIntIntIntChanged);
    RegisterSignal("StringIntChanged", e_void_string_int, &mStringIntChanged);
    RegisterSignal("StringChanged", e_void_string, &mStringChanged);
    RegisterSignal("ColorChanged", e_void_string, &mColorChanged);
    RegisterSignal("DoubleChanged", e_void_double, &mDoubleChanged);
    RegisterSignal("IntChanged", e_void_int, &mIntChanged);
    RegisterSlot<void(int)>("SetDisabled", e_void_int, [this](int value) { mEnabled = value <= 0; });
}

DiscreteSignalConverter::~DiscreteSignalConverter()
{
    // No connected signal may call into a converter that is going away.
    ReleaseLifeToken();
}

std::string DiscreteSignalConverter::GetSignalName(EType type, const std::string& elementName)
{
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(std::size(kTypes)))
        KORVANE_THROW("[" + elementName + "] Unknown type ");
    return kTypes[index].signal;
}

void DiscreteSignalConverter::GetTypeAndChildrenInfo(const Node& node, const std::string& title, SShared& shared,
                                                     EType& type, std::vector<SChildInfo>& children,
                                                     const std::string& elementName)
{
    children.clear();
    const rapidxml::xml_attribute<char>* typeAttribute = node.first_attribute("type");
    RequireAttribute(typeAttribute, KORVANE_FILE, __LINE__, "type");
    const std::string typeText = XMLUtils::AttributeText(typeAttribute);
    int found = -1;
    for (int i = 0; i < static_cast<int>(std::size(kTypes)); ++i)
        if (typeText == kTypes[i].text)
            found = i;
    if (found < 0)
        KORVANE_THROW("[" + elementName + "] Unknown type " + typeText);
    type = static_cast<EType>(found);

    UIBuilderUtils::PreprocessNode(node, shared, "child", 5, [&](const Node& child) {
        SChildInfo info;
        info.ignored = XMLUtils::ReadBoolAttribute("ignore", &child, nullptr, false, shared.mNumericConstants);
        if (info.ignored)
        {
            if (child.first_attribute("string") != nullptr || child.first_attribute("int") != nullptr ||
                child.first_attribute("color") != nullptr)
                KORVANE_THROW("[" + elementName + "] ignored child can't have a value." + title);
            children.push_back(info);
            return;
        }
        switch (type)
        {
        case EType::String:
            info.text = XMLUtils::GetRequiredAttributeString("string", &child, nullptr, shared.mStringConstants);
            break;
        case EType::Color:
        {
            const rapidxml::xml_attribute<char>* colour = child.first_attribute("color");
            RequireAttribute(colour, KORVANE_FILE, __LINE__, "color");
            info.colourText = AColour::GetColourFromAttribute(colour, shared).toDisplayString(true).toStdString();
            break;
        }
        case EType::Int:
            info.int1 = ReadInt("int", child, shared);
            break;
        case EType::Double:
            info.double1 = ReadDouble("double", child, shared);
            break;
        case EType::StringInt:
            info.text = XMLUtils::GetRequiredAttributeString("string", &child, nullptr, shared.mStringConstants);
            info.int1 = ReadInt("int", child, shared);
            break;
        case EType::IntInt:
            info.int1 = ReadInt("int1", child, shared);
            info.int2 = ReadInt("int2", child, shared);
            break;
        case EType::IntIntInt:
            info.int1 = ReadInt("int1", child, shared);
            info.int2 = ReadInt("int2", child, shared);
            info.int3 = ReadInt("int3", child, shared);
            break;
        case EType::DoubleDouble:
            info.double1 = ReadDouble("double1", child, shared);
            info.double2 = ReadDouble("double2", child, shared);
            break;
        }
        children.push_back(std::move(info));
    }, 0);
}

std::unique_ptr<DiscreteSignalConverter> DiscreteSignalConverter::Create(const Node& node, const std::string& title,
                                                                         SShared& shared)
{
    EType type = EType::String;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(node, title, shared, type, children, "discrete_signal_converter");
    return std::make_unique<DiscreteSignalConverter>(title, type, std::move(children));
}

bool DiscreteSignalConverter::ConnectInput(Signals& source, const std::string& signalName)
{
    const int32_t signature = source.GetSignalType(signalName);
    SignalConnector connector(source, *this);
    return connector.CheckConnection(signalName, signature == e_void_void ? "ConvertVoid" : "Convert");
}

bool DiscreteSignalConverter::ConnectOutput(Slots& target, const std::string& slotText)
{
    SignalConnector connector(*this, target);
    return connector.CheckConnection(GetSignalName(mType), slotText);
}

void DiscreteSignalConverter::Convert(int index)
{
    if (mChildren.empty() && mType == EType::String)
    {
        mStringChanged(std::to_string(index));
        return;
    }
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return;
    const SChildInfo& child = mChildren[static_cast<std::size_t>(index)];
    if (child.ignored || !mEnabled)
        return;
    switch (mType)
    {
    case EType::String:
        mStringChanged(child.text);
        break;
    case EType::Color:
        mColorChanged(child.colourText);
        break;
    case EType::Int:
        mIntChanged(child.int1);
        break;
    case EType::Double:
        mDoubleChanged(child.double1);
        break;
    case EType::StringInt:
        mStringIntChanged(child.text, child.int1);
        break;
    case EType::IntInt:
        mIntIntChanged(child.int1, child.int2);
        break;
    case EType::IntIntInt:
        mIntIntIntChanged(child.int1, child.int2, child.int3);
        break;
    case EType::DoubleDouble:
        mDoubleDoubleChanged(child.double1, child.double2);
        break;
    }
}

DiscreteConstantConverter::DiscreteConstantConverter(const std::string& title, EType type,
                                                     std::vector<SChildInfo> children)
    : DiscreteSignalConverter(title, type, std::move(children))
{
}

std::unique_ptr<DiscreteConstantConverter> DiscreteConstantConverter::Create(const Node& node, const std::string& title,
                                                                             SShared& shared)
{
    EType type = EType::String;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(node, title, shared, type, children, "discrete_signal_converter");
    auto converter = std::make_unique<DiscreteConstantConverter>(title, type, std::move(children));
    const int constant = XMLUtils::ReadRequiredBoundedIntAttribute<int>(
        "constant", &node, nullptr, shared.mNumericConstants, static_cast<int>(converter->GetChildren().size()), {});
    if (constant < 0)
        KORVANE_THROW(title + ": attribute constant must be positive.");
    converter->mConstantIndex = constant;
    return converter;
}

bool DiscreteConstantConverter::ConnectOutput(Slots& target, const std::string& slotText)
{
    const bool connected = DiscreteSignalConverter::ConnectOutput(target, slotText);
    Convert(mConstantIndex);
    return connected;
}

} // namespace Korvane::JuceKorvaneLib
