#include "actions/dispatch/SignalDispatcher.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

enum class SignalDispatcher::Mode
{
    TransfertVoid,
    TransfertInt,
    TransfertString,
    VoidAddIdx,
    StringAddIdx,
    DoubleAddIdx,
    SignalAllVoid,
    SignalAllInt,
    SignalAllString,
    SignalAllDoubleDouble,
    SignalAllDouble,
    And,
    AndVoid,
    Or,
    OrVoid,
    ReindexVoid,
    ReindexInt1,
    ReindexInt2,
    ReindexString,
    DropInt,
    DropIntInt,
    DropString,
    DropStringInt
};

namespace
{
struct SDispatchModeName
{
    const char* name;
    int mode;
};

constexpr SDispatchModeName kDispatchModes[] = {
    {"TransfertVoidToChildren", 0}, {"TransfertIntToChildren", 1}, {"TransfertStringToChildren", 2},
    {"Void_AddIdx", 3},             {"String_AddIdx", 4},          {"Double_AddIdx", 5},
    {"SignalAllVoid", 6},           {"SignalAllInt", 7},           {"SignalAllString", 8},
    {"SignalAllDoubleDouble", 9},   {"SignalAllDouble", 10},       {"And", 11},
    {"AndVoid", 12},                {"Or", 13},                    {"OrVoid", 14},
    {"ReindexVoid", 15},            {"ReindexInt1", 16},           {"ReindexInt2", 17},
    {"ReindexString", 18},          {"DropInt", 19},               {"DropIntInt", 20},
    {"DropString", 21},             {"DropStringInt", 22}};

/// An index-table entry: decimal digits only, or "_".
bool IsDispatchArgument(const std::string& argument)
{
    if (argument == "_")
        return true;
    return !argument.empty() &&
           std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int DispatchArgumentValue(const std::string& argument)
{
    const long long value = std::strtoll(argument.c_str(), nullptr, 10);
    return static_cast<int>(std::min<long long>(value, INT_MAX));
}
} // namespace

SignalDispatcher::SignalDispatcher(const std::string& name, const std::string& type, uint32_t nbGeneratedSlots,
                                   std::vector<std::string> arguments)
    : ISmartComponentListener(name), mType(type), mNbGeneratedSlots(nbGeneratedSlots), mArguments(std::move(arguments))
{
    RegisterSlot<void(int)>("Enable", e_void_int, [this](int value) { mEnabled = value > 0; });
}

SignalDispatcher::~SignalDispatcher() { ReleaseLifeToken(); }

SignalDispatcher::Mode SignalDispatcher::ModeOf(const std::string& type) const
{
    for (const auto& entry : kDispatchModes)
        if (type == entry.name)
            return static_cast<Mode>(entry.mode);
    KORVANE_THROW("The SignalDispatcher " + mListenerName + " cannot handle slot " + type);
}

// ----- Creation -----

std::unique_ptr<SignalDispatcher> SignalDispatcher::Create(const Node& node, const std::string& name, SShared& shared)
{
    const std::string transfered =
        XMLUtils::GetRequiredAttributeString("slot_transfered", &node, nullptr, shared.mStringConstants);
    std::string mode = transfered;
    if (!transfered.empty() && transfered.back() == ')')
        mode = transfered.substr(0, transfered.find('('));

    uint32_t count = 0;
    if (const auto* attribute = node.first_attribute("nb-generated-slots"))
    {
        const double value =
            ArithmeticExpression::Evaluate(XMLUtils::AttributeText(attribute), shared.mNumericConstants);
        const double whole = std::trunc(value);
        // Each generated slot is registered by name: a negative or huge count is a layout error.
        if (!(whole >= 0.0 && whole <= kMaxGeneratedSlots))
            KORVANE_THROW("SignalDispatcher " + name + ": 'nb-generated-slots' must be between 0 and " +
                          std::to_string(kMaxGeneratedSlots) + " (" + XMLUtils::AttributeText(attribute) + ")");
        count = static_cast<uint32_t>(whole);
    }
    std::vector<std::string> arguments;
    if (const auto* attribute = node.first_attribute("arguments"))
        arguments = SplitString(XMLUtils::AttributeText(attribute), ",", true);

    auto dispatcher = std::make_unique<SignalDispatcher>(LookupOrSubstitute(name, shared.mStringConstants), mode, count,
                                                         std::move(arguments));
    if (const auto* attribute = node.first_attribute("always-evaluate-and-signal"))
        dispatcher->mAlwaysEvaluateAndSignal =
            XmlTools::GetBoolAttribute(attribute, XMLUtils::NodeName(node), shared.mNumericConstants);

    UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const Node& child) {
        const std::string element(XMLUtils::NodeName(child));
        if (element != "target")
            KORVANE_THROW("[SIGNAL DISPATCHER] Unknown node " + element);
        SignalTarget target;
        if (child.first_attribute() == nullptr)
        {
            dispatcher->mTargets.push_back(target);
            return;
        }
        const auto* title = child.first_attribute("title");
        if (title == nullptr)
            KORVANE_THROW("SignalDispatcher : a child with no title can't have any attributes");
        target.componentName = LookupOrSubstitute(XMLUtils::AttributeText(title), shared.mStringConstants);
        if (SmartComponent* component = shared.FindComponent(target.componentName))
            target.target = component;
        else
        {
            ISmartComponentListener* action = shared.FindAction(target.componentName);
            if (action == nullptr)
                KORVANE_THROW("The SignalDispatcher target component \"" + target.componentName + "\" has not been found.");
            target.target = dynamic_cast<Slots*>(action);
            if (target.target == nullptr)
                KORVANE_THROW("The SignalDispatcher target component \"" + target.componentName + "\" has no slots.");
        }
        RequireAttribute(child.first_attribute("slot"), KORVANE_FILE, __LINE__, "slot");
        target.slotText = XMLUtils::GetRequiredAttributeString("slot", &child, nullptr, shared.mStringConstants);
        dispatcher->mTargets.push_back(std::move(target));
    }, 0);

    dispatcher->CheckAndRecordSlots();

    std::string signal;
    std::string source;
    if (Signals* sender = XMLUtils::GetSignalFromNode(shared, node, signal, source))
        SignalConnector(*sender, *dispatcher).CheckConnection(signal, transfered);
    return dispatcher;
}

void SignalDispatcher::Register()
{
    ComponentFactory::AddAction("signal_dispatcher", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

// ----- Configuration -----

template <int N>
void SignalDispatcher::ConnectChildrenSlots()
{
    int k = 1;
    bool failed = false;
    for (SignalTarget& target : mTargets)
    {
        if (target.target == nullptr)
            continue;
        auto signal = std::make_shared<SignalOf<N>>();
        const std::string signalName = "__" + std::to_string(k);
        RegisterSignal(signalName, N, signal.get());
        target.signal = signal;
        if (!SignalConnector(*this, *target.target).CheckConnection(signalName, target.slotText))
        {
            // The name stays registered: the signal is kept, unconnected, out of the target's reach.
            mUnconnectedSignals.push_back(std::move(target.signal));
            target.signal.reset();
            KLOG("gui", kLogError, "SignalDispatcher ", mListenerName, ": Can't connect ", mType, " to slot ",
                 target.slotText, " of component ", target.componentName);
            failed = true;
        }
        ++k;
    }
    if (failed)
        KORVANE_THROW("SignalDispatcher " + mListenerName + ": failed to connect to children slots.");
}

void SignalDispatcher::CheckAndRecordSlots()
{
    const Mode mode = ModeOf(mType);
    const std::size_t targets = mTargets.size();
    const auto noArguments = [&] {
        if (!mArguments.empty())
            KORVANE_THROW("SignalDispatcher " + mListenerName + ": \"arguments\" are useless for slot " + mType);
    };
    const auto atMostOne = [&] {
        if (targets > 1)
            KORVANE_THROW("The SignalDispatcher " + mListenerName + " cannot have more than one child for slot " + mType);
    };
    if (mNbGeneratedSlots > kMaxGeneratedSlots)
        KORVANE_THROW("SignalDispatcher " + mListenerName + ": 'nb-generated-slots' must be between 0 and " +
                      std::to_string(kMaxGeneratedSlots));

    switch (mode)
    {
    case Mode::TransfertVoid:
    case Mode::SignalAllVoid:
        noArguments();
        ConnectChildrenSlots<e_void_void>();
        break;
    case Mode::TransfertInt:
    case Mode::SignalAllInt:
        noArguments();
        ConnectChildrenSlots<e_void_int>();
        break;
    case Mode::TransfertString:
    case Mode::SignalAllString:
        noArguments();
        ConnectChildrenSlots<e_void_string>();
        break;
    case Mode::SignalAllDoubleDouble:
        noArguments();
        ConnectChildrenSlots<e_void_double_double>();
        break;
    case Mode::SignalAllDouble:
        noArguments();
        ConnectChildrenSlots<e_void_double>();
        break;
    case Mode::VoidAddIdx:
        noArguments();
        atMostOne();
        ConnectChildrenSlots<e_void_int>();
        break;
    case Mode::StringAddIdx:
        noArguments();
        atMostOne();
        ConnectChildrenSlots<e_void_string_int>();
        break;
    case Mode::DoubleAddIdx:
        noArguments();
        atMostOne();
        ConnectChildrenSlots<e_void_double_int>();
        break;
    case Mode::And:
    case Mode::AndVoid:
    case Mode::Or:
    case Mode::OrVoid:
        noArguments();
        if (mode == Mode::And || mode == Mode::Or)
            ConnectChildrenSlots<e_void_int>();
        else
            ConnectChildrenSlots<e_void_void>();
        if (mNbGeneratedSlots == 0)
            KORVANE_THROW("SignalDispatcher " + mListenerName + ": slot " + mType +
                          " requires a 'nb-generated-slots' attribute");
        if (targets == 0)
            KORVANE_THROW("The SignalDispatcher " + mListenerName + " must have at least one child for slot " + mType);
        break;
    case Mode::ReindexVoid:
    case Mode::ReindexInt1:
    case Mode::ReindexInt2:
    case Mode::ReindexString:
        atMostOne();
        if (mArguments.empty())
            KORVANE_THROW("SignalDispatcher " + mListenerName + ": must have an \"arguments\" attribute for slot " + mType);
        for (const std::string& argument : mArguments)
            if (!IsDispatchArgument(argument))
                KORVANE_THROW("SignalDispatcher " + mListenerName + ": bad argument \"" + argument + "\"  for " + mType +
                              ". Expected integer or \"_\".");
        if (mode == Mode::ReindexVoid)
            ConnectChildrenSlots<e_void_int>();
        else if (mode == Mode::ReindexString)
            ConnectChildrenSlots<e_void_string_int>();
        else
            ConnectChildrenSlots<e_void_int_int>();
        break;
    case Mode::DropInt:
    case Mode::DropIntInt:
    case Mode::DropString:
    case Mode::DropStringInt:
        noArguments();
        if (targets != 1)
            KORVANE_THROW("The SignalDispatcher " + mListenerName + " must have exactly one child for slot " + mType);
        ConnectChildrenSlots<e_void_void>();
        if (mNbGeneratedSlots != 0)
            KORVANE_THROW("SignalDispatcher " + mListenerName + ": slot " + mType +
                          " doesn't use 'nb-generated-slots' attribute.");
        break;
    }
    RegisterModeSlots(mode);
    if (mode == Mode::And || mode == Mode::AndVoid || mode == Mode::Or || mode == Mode::OrVoid)
    {
        mCombineValues.assign(mNbGeneratedSlots + 1, 0);
        mCombineValues.back() = INT32_MIN;
    }
}

// ----- Emission -----

template <int N, typename... Args>
void SignalDispatcher::EmitAt(std::size_t index, const Args&... args)
{
    if (!mEnabled || index >= mTargets.size())
        return;
    // A copy of the handle: a slot may drop the dispatcher's targets while it runs.
    const std::shared_ptr<void> signal = mTargets[index].signal;
    if (signal != nullptr)
        (*static_cast<SignalOf<N>*>(signal.get()))(args...);
}

template <int N, typename... Args>
void SignalDispatcher::EmitAll(const Args&... args)
{
    for (std::size_t i = 0; i < mTargets.size(); ++i)
        EmitAt<N>(i, args...);
}

void SignalDispatcher::SendStringToChildren(const std::string& text) { EmitAll<e_void_string>(text); }
void SignalDispatcher::SendVoidToChildren() { EmitAll<e_void_void>(); }
void SignalDispatcher::SendIntToChildren(int value) { EmitAll<e_void_int>(value); }

void SignalDispatcher::Combine(int index, int value, bool orMode)
{
    if (index < 0 || index >= static_cast<int>(mNbGeneratedSlots) || mCombineValues.size() != mNbGeneratedSlots + 1)
        return;
    mCombineValues[static_cast<std::size_t>(index)] = value;
    const auto first = mCombineValues.begin();
    const auto last = mCombineValues.end() - 1;
    const bool result = orMode ? std::any_of(first, last, [](int32_t v) { return v > 0; })
                               : std::all_of(first, last, [](int32_t v) { return v > 0; });
    const int32_t combined = result ? 1 : 0;
    if (combined == mCombineValues.back() && !mAlwaysEvaluateAndSignal)
        return;
    mCombineValues.back() = combined;
    if (mType == "And" || mType == "Or")
        EmitAll<e_void_int>(static_cast<int>(combined));
    else if (combined == 1)
        EmitAll<e_void_void>();
}


void SignalDispatcher::Reindex(int index, const char* kind, const std::function<void(int)>& emit)
{
    if (index < 0 || index >= static_cast<int>(mArguments.size()))
    {
        KLOG("gui", kLogError, "Index ", index, " out of range for SignalDispatcher ", mListenerName, " in ", kind,
             " mode.");
        return;
    }
    const std::string& argument = mArguments[static_cast<std::size_t>(index)];
    if (argument == "_")
        return;
    if (mTargets.empty())
    {
        KLOG("gui", kLogError, "Index ", index, " out of range for SignalDispatcher ", mListenerName, " in ", kind,
             " mode.");
        return;
    }
    emit(DispatchArgumentValue(argument));
}

void SignalDispatcher::RegisterModeSlots(Mode mode)
{
    const auto outside = [this](int index) {
        if (index >= 0 && index < static_cast<int>(mTargets.size()))
            return false;
        KLOG("gui", kLogError, "The SignalDispatcher ", mListenerName, " doesnt have children index ", index);
        return true;
    };
    const uint32_t n = mNbGeneratedSlots;
    switch (mode)
    {
    case Mode::TransfertVoid:
        RegisterSlot<void(int)>(mType, e_void_int, [this, outside](int index) {
            if (!outside(index))
                EmitAt<e_void_void>(static_cast<std::size_t>(index));
        });
        break;
    case Mode::TransfertInt:
        RegisterSlot<void(int, int)>(mType, e_void_int_int, [this, outside](int value, int index) {
            if (!outside(index))
                EmitAt<e_void_int>(static_cast<std::size_t>(index), value);
        });
        break;
    case Mode::TransfertString:
        RegisterSlot<void(const std::string&, int)>(mType, e_void_string_int,
                                                    [this, outside](const std::string& text, int index) {
                                                        if (!outside(index))
                                                            EmitAt<e_void_string>(static_cast<std::size_t>(index), text);
                                                    });
        break;
    case Mode::VoidAddIdx:
        for (uint32_t i = 0; i < n; ++i)
            RegisterSlot<void()>("Void_AddIdx_" + std::to_string(i), e_void_void,
                                 [this, i] { EmitAt<e_void_int>(0, static_cast<int>(i)); });
        break;
    case Mode::StringAddIdx:
        for (uint32_t i = 0; i < n; ++i)
            RegisterSlot<void(const std::string&)>("String_AddIdx_" + std::to_string(i), e_void_string,
                                                   [this, i](const std::string& text) {
                                                       EmitAt<e_void_string_int>(0, text, static_cast<int>(i));
                                                   });
        break;
    case Mode::DoubleAddIdx:
        for (uint32_t i = 0; i < n; ++i)
            RegisterSlot<void(double)>("Double_AddIdx_" + std::to_string(i), e_void_double,
                                       [this, i](double x) { EmitAt<e_void_double_int>(0, x, static_cast<int>(i)); });
        break;
    case Mode::SignalAllVoid:
        RegisterSlot<void()>(mType, e_void_void, [this] { EmitAll<e_void_void>(); });
        break;
    case Mode::SignalAllInt:
        RegisterSlot<void(int)>(mType, e_void_int, [this](int value) {
            mLastInt = value;
            mHasLastValue = true;
            EmitAll<e_void_int>(value);
        });
        RegisterSlot<void()>("Reemit", e_void_void, [this] {
            if (mHasLastValue)
                EmitAll<e_void_int>(static_cast<int>(mLastInt));
        });
        break;
    case Mode::SignalAllString:
        RegisterSlot<void(const std::string&)>(mType, e_void_string, [this](const std::string& text) {
            mLastString = text;
            mHasLastValue = true;
            EmitAll<e_void_string>(text);
        });
        RegisterSlot<void()>("Reemit", e_void_void, [this] {
            if (mHasLastValue)
            {
                const std::string text = mLastString;
                EmitAll<e_void_string>(text);
            }
        });
        break;
    case Mode::SignalAllDoubleDouble:
        RegisterSlot<void(double, double)>(mType, e_void_double_double, [this](double a, double b) {
            mLastDoublePair = {a, b};
            mHasLastValue = true;
            EmitAll<e_void_double_double>(a, b);
        });
        RegisterSlot<void()>("Reemit", e_void_void, [this] {
            if (mHasLastValue)
                EmitAll<e_void_double_double>(mLastDoublePair.first, mLastDoublePair.second);
        });
        break;
    case Mode::SignalAllDouble:
        RegisterSlot<void(double)>(mType, e_void_double, [this](double x) {
            mLastDouble = x;
            mHasLastValue = true;
            EmitAll<e_void_double>(x);
        });
        RegisterSlot<void()>("Reemit", e_void_void, [this] {
            if (mHasLastValue)
                EmitAll<e_void_double>(mLastDouble);
        });
        break;
    case Mode::And:
    case Mode::AndVoid:
    case Mode::Or:
    case Mode::OrVoid:
    {
        const bool orMode = mode == Mode::Or || mode == Mode::OrVoid;
        const std::string plain = orMode ? "Or_" : "And_";
        const std::string negated = orMode ? "OrNot_" : "AndNot_";
        for (uint32_t i = 0; i < n; ++i)
        {
            const int index = static_cast<int>(i);
            RegisterSlot<void(int)>(plain + std::to_string(i), e_void_int,
                                    [this, index, orMode](int value) { Combine(index, value, orMode); });
            RegisterSlot<void(int)>(negated + std::to_string(i), e_void_int,
                                    [this, index, orMode](int value) { Combine(index, value == 0 ? 1 : 0, orMode); });
        }
        break;
    }
    case Mode::ReindexVoid:
        RegisterSlot<void(int)>(mType, e_void_int, [this](int index) {
            Reindex(index, "Reindex", [this](int mapped) { EmitAt<e_void_int>(0, mapped); });
        });
        break;
    case Mode::ReindexInt1:
        RegisterSlot<void(int, int)>(mType, e_void_int_int, [this](int index, int value) {
            Reindex(index, "Reindex_IdxFirst", [this, value](int mapped) { EmitAt<e_void_int_int>(0, mapped, value); });
        });
        break;
    case Mode::ReindexInt2:
        RegisterSlot<void(int, int)>(mType, e_void_int_int, [this](int value, int index) {
            Reindex(index, "Reindex", [this, value](int mapped) { EmitAt<e_void_int_int>(0, value, mapped); });
        });
        break;
    case Mode::ReindexString:
        RegisterSlot<void(const std::string&, int)>(mType, e_void_string_int, [this](const std::string& text, int index) {
            Reindex(index, "Reindex", [this, &text](int mapped) { EmitAt<e_void_string_int>(0, text, mapped); });
        });
        break;
    case Mode::DropInt:
        RegisterSlot<void(int)>(mType, e_void_int, [this](int) { EmitAt<e_void_void>(0); });
        break;
    case Mode::DropIntInt:
        RegisterSlot<void(int, int)>(mType, e_void_int_int, [this](int, int) { EmitAt<e_void_void>(0); });
        break;
    case Mode::DropString:
        RegisterSlot<void(const std::string&)>(mType, e_void_string, [this](const std::string&) { EmitAt<e_void_void>(0); });
        break;
    case Mode::DropStringInt:
        RegisterSlot<void(const std::string&, int)>(mType, e_void_string_int,
                                                    [this](const std::string&, int) { EmitAt<e_void_void>(0); });
        break;
    }
}

} // namespace Korvane::JuceKorvaneLib
