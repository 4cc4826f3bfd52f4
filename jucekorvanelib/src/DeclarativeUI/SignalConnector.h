#pragma once
// Joins a named signal of one object to a named slot of another, directly or through an
// argument adapter ("Slot($1, 0.5)").

#include "CLog.h"
#include "DeclarativeUI/SignalInfo.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <boost/any.hpp>

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// One argument of an adapted slot: a literal (source 0) or the signal's k-th argument.
template <typename T>
struct AdapterArgument
{
    T value {};
    int source = 0;
};

namespace ConnectorDetail
{
template <typename Sig>
struct FunctionArgs;
template <typename... A>
struct FunctionArgs<void(A...)>
{
    using Decayed = std::tuple<std::decay_t<A>...>;
    static constexpr std::size_t count = sizeof...(A);
};

template <typename T, typename U>
const T* AddressIfSame(const U& value)
{
    if constexpr (std::is_same_v<std::decay_t<U>, T>)
        return &value;
    else
        return nullptr;
}

template <typename T, typename Tuple, std::size_t... I>
const T& PickFrom(const Tuple& args, std::size_t index, std::index_sequence<I...>)
{
    const T* result = nullptr;
    ((I == index ? (void)(result = AddressIfSame<T>(std::get<I>(args))) : (void)0), ...);
    return *result; // the parser admitted only references of the slot argument's type
}

template <typename T, typename Tuple>
const T& Pick(const AdapterArgument<T>& argument, const Tuple& args)
{
    if (argument.source == 0)
        return argument.value;
    return PickFrom<T>(args, static_cast<std::size_t>(argument.source - 1),
                       std::make_index_sequence<std::tuple_size_v<Tuple>>());
}

template <typename T, typename Decayed, std::size_t... I>
bool IsArgumentOfType(std::size_t index, std::index_sequence<I...>)
{
    bool same = false;
    ((I == index ? (void)(same = std::is_same_v<std::tuple_element_t<I, Decayed>, T>) : (void)0), ...);
    return same;
}

const char* TypeName(int);
const char* TypeName(float);
const char* TypeName(double);
const char* TypeName(const std::string&);

/// Literal parsers: false (logged) when the token is no literal of the type.
bool ParseLiteral(std::string_view token, int index, const std::string& slotName, int& out);
bool ParseLiteral(std::string_view token, int index, const std::string& slotName, float& out);
bool ParseLiteral(std::string_view token, int index, const std::string& slotName, double& out);
bool ParseLiteral(std::string_view token, int index, const std::string& slotName, std::string& out);

void LogDescription(int line, const char* operation, const std::string& text);
void LogDescriptionPlain(const std::string& text);

template <typename Sig, typename SlotSig>
struct Adapter;
template <typename... SA, typename... TA>
struct Adapter<void(SA...), void(TA...)>
{
    std::function<void(TA...)> slot;
    std::tuple<AdapterArgument<std::decay_t<TA>>...> arguments;

    void operator()(SA... signalArgs) const
    {
        const auto args = std::forward_as_tuple(signalArgs...);
        Call(args, std::index_sequence_for<TA...>());
    }

    template <typename Tuple, std::size_t... I>
    void Call(const Tuple& args, std::index_sequence<I...>) const
    {
        slot(Pick(std::get<I>(arguments), args)...);
    }
};
} // namespace ConnectorDetail

/// Built on the stack for one job from the signal side's Signals and the slot side's Slots
/// (which may belong to the same object); owns neither. Every operation answers true on
/// success and false, after logging the reason, on refusal. Message thread only.
class SignalConnector
{
public:
    SignalConnector(Signals& signals, Slots& slots) : mSignals(&signals), mSlots(&slots) {}
    virtual ~SignalConnector() = default;

    /// Connects "Slot" directly (same signature) or "Slot(args)" through an adapter.
    bool CheckConnection(const std::string& signalName, const std::string& slotDescription);
    /// Undoes the connection from the signal to the slot the description names.
    bool Disconnect(const std::string& signalName, const std::string& slotDescription);

    /// Splits an argument list into tokens (views into `arguments`, quotes kept).
    static bool TokenizeAdapterArgs(std::string_view arguments, std::vector<std::string_view>& tokens,
                                    std::string_view slotName);

    /// Calls f with SignatureTag<type> for 0..12; other values log and answer false.
    template <typename F>
    static bool CallWithSignature(int type, F&& f)
    {
        switch (type)
        {
        case 0: return f(SignatureTag<0>());
        case 1: return f(SignatureTag<1>());
        case 2: return f(SignatureTag<2>());
        case 3: return f(SignatureTag<3>());
        case 4: return f(SignatureTag<4>());
        case 5: return f(SignatureTag<5>());
        case 6: return f(SignatureTag<6>());
        case 7: return f(SignatureTag<7>());
        case 8: return f(SignatureTag<8>());
        case 9: return f(SignatureTag<9>());
        case 10: return f(SignatureTag<10>());
        case 11: return f(SignatureTag<11>());
        case 12: return f(SignatureTag<12>());
        default: ConnectorDetail::LogDescription(__LINE__, "CallWithSignature", "This signal type does not exist");
        }
        return false;
    }

    /// Connects the callable to the signal and records it; refuses a live duplicate. The
    /// connection ends by itself when the slot side's life token expires.
    template <int N>
    static bool Connect(Signals& signals, Slots& slots, const SignalInfo& signal, const SignalInfo& slot,
                        SlotOf<N> callable)
    {
        auto* signalObject = boost::any_cast<SignalOf<N>*>(signal.value);
        if (signalObject == nullptr)
        {
            KLOG("internal", kLogError, "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
            return false;
        }
        ConnectionKey key {&signals, signal.name, &slots, slot.name};
        auto& handle = signals.GetConnections()[key];
        if (handle.connected())
        {
            KLOG("internal", kLogError, "[SignalConnector::Connect] connection already exists ", signal.name);
            return false;
        }
        typename SignalOf<N>::slot_type tracked(std::move(callable));
        tracked.track_foreign(slots.GetLifeToken());
        handle = signalObject->connect(tracked);
        return true;
    }

    /// One of the 169 adapters: parses the argument list for the slot's signature S2 and
    /// connects a callable of the signal's signature S1.
    template <int S1, int S2>
    static bool ConnectWithAdapter(Signals& signals, Slots& slots, const SignalInfo& signal, const SignalInfo& slot,
                                   std::string_view arguments)
    {
        using SignalSig = typename SignatureOf<S1>::type;
        using SlotSig = typename SignatureOf<S2>::type;
        using SignalArgs = ConnectorDetail::FunctionArgs<SignalSig>;
        using SlotArgs = ConnectorDetail::FunctionArgs<SlotSig>;

        std::vector<std::string_view> tokens;
        if (!TokenizeAdapterArgs(arguments, tokens, slot.name))
            return false;
        ConnectorDetail::Adapter<SignalSig, SlotSig> adapter;
        adapter.slot = boost::any_cast<std::function<SlotSig>>(slot.value);
        if (tokens.size() != SlotArgs::count)
        {
            ConnectorDetail::LogDescription(__LINE__, "ParseAdapterArgs",
                                            "Bad number of arguments for slot " + slot.name + ". Expected " +
                                                std::to_string(SlotArgs::count) + ", got " +
                                                std::to_string(tokens.size()) + ".");
            return false;
        }
        bool ok = true;
        std::apply(
            [&](auto&... argument) {
                std::size_t index = 0;
                ((ok = ok && ParseArgument<typename SignalArgs::Decayed>(tokens[index], static_cast<int>(index + 1),
                                                                         signal, slot, argument),
                  ++index),
                 ...);
            },
            adapter.arguments);
        if (!ok)
            return false;
        return Connect<S1>(signals, slots, signal, slot, SlotOf<S1>(std::move(adapter)));
    }

private:
    template <typename SignalDecayed, typename T>
    static bool ParseArgument(std::string_view token, int index, const SignalInfo& signal, const SignalInfo& slot,
                              AdapterArgument<T>& argument)
    {
        constexpr std::size_t count = std::tuple_size_v<SignalDecayed>;
        if (token.size() == 2 && token[0] == '$' && token[1] >= '1' && token[1] <= '3')
        {
            const std::size_t k = static_cast<std::size_t>(token[1] - '0');
            const std::string head = "Can't connect argument " + std::string(token) + " of signal " + signal.name +
                                     " to argument " + std::to_string(index) + " of slot " + slot.name;
            if (k > count)
            {
                ConnectorDetail::LogDescriptionPlain(head + ": signal has " + std::to_string(count) + " arguments.");
                return false;
            }
            if (!ConnectorDetail::IsArgumentOfType<T, SignalDecayed>(k - 1, std::make_index_sequence<count>()))
            {
                ConnectorDetail::LogDescriptionPlain(head + ": not the same type");
                return false;
            }
            argument.source = static_cast<int>(k);
            return true;
        }
        argument.source = 0;
        return ConnectorDetail::ParseLiteral(token, index, slot.name, argument.value);
    }

    Signals* mSignals;
    Slots* mSlots;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
