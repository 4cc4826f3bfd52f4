#include "DeclarativeUI/ReferencePosition.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/SmartComponent.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

namespace
{
constexpr const char* kUnit = "ReferencePosition";
[[noreturn]] void Throw(const std::string& text, const char* file, int line) { throw CException(text, file, line); }
std::string Value(const rapidxml::xml_attribute<char>* a) { return std::string(a->value(), a->value_size()); }
} // namespace

const rapidxml::xml_attribute<char>* ReferencePosition::FindWithLegacyName(const rapidxml::xml_node<char>* node,
                                                                         const rapidxml::xml_node<char>* fallback,
                                                                         const char* current, const char* legacy,
                                                                         std::string& used)
{
    if (const auto* a = XMLUtils::FindAttributeWithFallback(current, node, fallback))
    {
        used = current;
        return a;
    }
    if (const auto* a = XMLUtils::FindAttributeWithFallback(legacy, node, fallback))
    {
        KLOG("gui", kLogWarning, "Old xml parameter used for component ", mReferenceName, ": replace ", legacy, " by ",
             current);
        used = legacy;
        return a;
    }
    return nullptr;
}

int ReferencePosition::ParseAlignmentToken(char direction, char second)
{
    const bool outside = second == 'O';
    switch (direction)
    {
    case 'T': return outside ? 1 : 2;
    case 'B': return outside ? 3 : 4;
    case 'L': return outside ? 8 : 16;
    case 'R': return outside ? 32 : 24;
    default:
        Throw(std::string("bad alignment syntax for reference position: \"") + direction + second + "\"", kUnit,
              __LINE__);
    }
}

void ReferencePosition::ReadFromNode(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* fallback,
                                     const std::string& componentName, const SLayoutReadContext& shared)
{
    auto evaluate = [&](const rapidxml::xml_attribute<char>* a) {
        return ArithmeticExpression::Evaluate(LookupOrSubstitute(Value(a), shared.stringConstants),
                                              shared.numericConstants);
    };
    std::string used;
    if (const auto* a = XMLUtils::FindAttributeWithFallback("custom-comp-x-rel", node, fallback))
    {
        mPaddingX = static_cast<int>(std::lround(evaluate(a)));
        KLOG("gui", kLogWarning, "Old xml parameter used for component ", mReferenceName,
             ": replace custom-comp-x-rel by alignment and padding.");
        mAlignment = 0;
    }
    if (const auto* a = FindWithLegacyName(node, fallback, "rf-x", "custom-comp-x", used))
        mX = static_cast<float>(evaluate(a));
    if (const auto* a = XMLUtils::FindAttributeWithFallback("custom-comp-y-rel", node, fallback))
    {
        mPaddingY = static_cast<int>(std::lround(evaluate(a)));
        KLOG("gui", kLogWarning, "Old xml parameter used for component ", mReferenceName,
             ": replace custom-comp-y-rel by alignment and padding.");
        mAlignment = 0;
    }
    if (const auto* a = FindWithLegacyName(node, fallback, "rf-y", "custom-comp-y", used))
        mY = static_cast<float>(evaluate(a));
    if (const auto* a = FindWithLegacyName(node, fallback, "rf-alignment", "custom-comp-placement", used))
    {
        const std::string text = LookupOrSubstitute(Value(a), shared.stringConstants);
        const std::string syntax = "bad alignment syntax for reference position: \"" + text + "\"";
        if (text == "0")
            mAlignment = 128;
        else
        {
            if (text.empty() || (text.size() == 1 && text != "C"))
                Throw(syntax, kUnit, __LINE__);
            std::size_t pos = 0;
            int code = 0;
            if (text[0] == 'C')
                pos = 1;
            else
            {
                code = ParseAlignmentToken(text[0], text[1]);
                pos = 2;
            }
            if (pos < text.size())
            {
                if (text[pos] == 'C')
                    ;
                else if (pos + 1 >= text.size())
                    Throw(syntax, kUnit, __LINE__);
                else
                    code |= ParseAlignmentToken(text[pos], text[pos + 1]);
            }
            mAlignment = code;
            if (mX != -1.0f || mY != -1.0f)
                Throw(componentName + " : rf-alignment is not compatible with rf-{x|y}[-rel]", kUnit, __LINE__);
        }
        std::string paddingName;
        if (FindWithLegacyName(node, fallback, "rf-padding-alignment", "padding-around-comp", paddingName) != nullptr)
            mPaddingX = mPaddingY = XMLUtils::ReadIntAttribute(paddingName, node, fallback, 0, shared.numericConstants,
                                                               INT_MAX);
    }
    if (const auto* a = FindWithLegacyName(node, fallback, "rf-change-comp-pos", "change-comp-pos", used))
        mChangeComponentPosition = XmlTools::GetBoolAttribute(a, std::string(node->name(), node->name_size()),
                                                              shared.numericConstants);
}

void ReferencePosition::FindReferenceComponent(SmartComponent* root)
{
    mReference = root != nullptr ? root->GetChildComponent(mReferenceName, true) : nullptr;
    if (mReference == nullptr)
        Throw("The parent reference component " + mReferenceName + " has not been found.", kUnit, __LINE__);
}

void ReferencePosition::ComputeRefPosition(SmartComponent* component)
{
    if (mReference == nullptr || component == nullptr)
        return;
    juce::Component* parent = component->getParentComponent();
    const auto origin = parent != nullptr ? parent->getLocalPoint(mReference, juce::Point<int>())
                                          : mReference->getScreenPosition();
    const float rx = static_cast<float>(origin.x), ry = static_cast<float>(origin.y);
    const float rw = static_cast<float>(mReference->getWidth()), rh = static_cast<float>(mReference->getHeight());
    const float w = static_cast<float>(component->getWidth()), h = static_cast<float>(component->getHeight());
    const float zoom = component->GetZoomFactor();
    const float px = zoom * static_cast<float>(mPaddingX), py = zoom * static_cast<float>(mPaddingY);
    float x, y;
    switch (mAlignment & 7)
    {
    case 1: y = ry - h + py; break;
    case 2: y = ry + rh - h + py; break;
    case 3: y = ry + rh - py; break;
    case 4: y = ry - py; break;
    default: y = ry + (rh - h) / 2; break;
    }
    switch ((mAlignment >> 3) & 7)
    {
    case 1: x = rx - w + px; break;
    case 2: x = rx + rw - w + px; break;
    case 3: x = rx - px; break;
    case 4: x = rx + rw - px; break;
    default: x = rx + (rw - w) / 2; break;
    }
    const float pw = parent != nullptr ? static_cast<float>(parent->getWidth()) : w;
    const float ph = parent != nullptr ? static_cast<float>(parent->getHeight()) : h;
    mY = y < 0 ? 0 : std::min(y, ph - h);
    mX = x < 0 ? 0 : std::min(x, pw - w);
}

void ReferencePosition::InitRefPosition(SmartComponent* component)
{
    if (mReference == nullptr)
        return;
    juce::Component* parent = component->getParentComponent();
    if (parent == nullptr)
        return;
    const float w = static_cast<float>(component->getWidth()), h = static_cast<float>(component->getHeight());
    if (mAlignment != 128)
        ComputeRefPosition(component);
    else if (mX != -1.0f || mY != -1.0f)
        mAbsolutePosition = true;
    else
    {
        const auto origin = parent->getLocalPoint(mReference, juce::Point<int>());
        mX = static_cast<float>(origin.x);
        mY = static_cast<float>(origin.y) - h;
    }
    const std::string reference = mReference->getName().toStdString();
    if (mX < 0)
        Throw("Component not well positionned - x:" + std::to_string(mX), "InitRefPosition", __LINE__);
    if (w + mX > parent->getWidth())
        Throw("Component too large - x:" + std::to_string(mX) + " w:" + std::to_string(static_cast<int>(w)) +
                  " pw:" + std::to_string(parent->getWidth()) + " for component " + reference,
              "InitRefPosition", __LINE__);
    if (mY < 0)
        Throw("Component not well positionned - y:" + std::to_string(mY), "InitRefPosition", __LINE__);
    if (h + mY > parent->getHeight())
        Throw("Component too high - y:" + std::to_string(mY) + " h:" + std::to_string(static_cast<int>(h)) +
                  " ph:" + std::to_string(parent->getHeight()) + " for component " + reference,
              "InitRefPosition", __LINE__);
    mX /= static_cast<float>(parent->getWidth());
    mY /= static_cast<float>(parent->getHeight());
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
