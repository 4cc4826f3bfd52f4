#include "DeclarativeUI/SignalConnector.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

namespace ConnectorDetail
{
const char* TypeName(int) { return "int"; }
const char* TypeName(float) { return "float"; }
const char* TypeName(double) { return "double"; }
const char* TypeName(const std::string&) { return "string"; }

void LogDescription(int line, const char* operation, const std::string& text)
{
    KLOG("description", kLogError, "Signals:", line, " [", operation, "] ", text);
}

void LogDescriptionPlain(const std::string& text) { KLOG("description", kLogError, text); }

namespace
{
template <typename T, typename Convert>
bool ParseNumber(std::string_view token, int index, const std::string& slotName, T& out, Convert convert)
{
    try
    {
        out = convert(std::string(token));
        return true;
    }
    catch (const std::exception& e)
    {
        LogDescriptionPlain("Bad value '" + std::string(token) + "' for argument " + std::to_string(index) +
                            " of slot " + slotName + ". Expected a " + TypeName(T {}) + ".\n(exception: " +
                            e.what() + ")");
        return false;
    }
}
} // namespace

bool ParseLiteral(std::string_view token, int index, const std::string& slotName, int& out)
{
    return ParseNumber(token, index, slotName, out, [](const std::string& s) { return std::stoi(s); });
}

bool ParseLiteral(std::string_view token, int index, const std::string& slotName, float& out)
{
    return ParseNumber(token, index, slotName, out, [](const std::string& s) { return std::stof(s); });
}

bool ParseLiteral(std::string_view token, int index, const std::string& slotName, double& out)
{
    return ParseNumber(token, index, slotName, out, [](const std::string& s) { return std::stod(s); });
}

bool ParseLiteral(std::string_view token, int index, const std::string& slotName, std::string& out)
{
    if (token.size() < 2 || (token.front() != '\'' && token.front() != '`') || token.back() != token.front())
    {
        LogDescriptionPlain("Bad value " + std::string(token) + " for argument " + std::to_string(index) +
                            " of slot " + slotName + ": Strings need to be between single quotes ' or back quotes `.");
        return false;
    }
    out = std::string(token.substr(1, token.size() - 2));
    return true;
}
} // namespace ConnectorDetail

using ConnectorDetail::LogDescription;

bool SignalConnector::TokenizeAdapterArgs(std::string_view arguments, std::vector<std::string_view>& tokens,
                                          std::string_view slotName)
{
    tokens.clear();
    std::size_t end = arguments.size();
    while (end > 0 && arguments[end - 1] == ' ')
        --end;
    const std::string_view list = arguments.substr(0, end);
    if (list.empty())
        return true;
    auto fail = [&](const std::string& ending) {
        LogDescription(__LINE__, "TokenizeAdapterArgs",
                       "Bad argument list: " + std::string(slotName) + "(" + std::string(list) + ")" + ending);
        return false;
    };
    if (list.back() == ',')
        return fail(": missing argument after last comma");
    std::size_t pos = 0;
    while (pos < list.size() && list[pos] == ' ')
        ++pos;
    while (true)
    {
        const char c = list[pos];
        std::size_t tokenEnd;
        if (c == '\'' || c == '`')
        {
            const std::size_t close = list.find(c, pos + 1);
            if (close == std::string_view::npos)
                return fail(std::string(": mismatched ") + c + " quote.");
            tokenEnd = close + 1;
        }
        else if (c == ',')
            return fail(": missing argument before comma.");
        else
        {
            tokenEnd = pos;
            while (tokenEnd < list.size() && list[tokenEnd] != ' ' && list[tokenEnd] != ',')
                ++tokenEnd;
        }
        const std::string_view token = list.substr(pos, tokenEnd - pos);
        tokens.push_back(token);
        pos = tokenEnd;
        if (pos >= list.size())
            return true;
        while (pos < list.size() && list[pos] == ' ')
            ++pos;
        if (pos >= list.size() || list[pos] != ',')
            return fail(": missing comma after " + std::string(token));
        ++pos;
        while (pos < list.size() && list[pos] == ' ')
            ++pos;
        if (pos >= list.size())
            return fail(": missing argument after last comma");
    }
}

bool SignalConnector::CheckConnection(const std::string& signalName, const std::string& slotDescription)
{
    Signals& signals = *mSignals;
    Slots& slots = *mSlots;
    if (!slotDescription.empty() && slotDescription.back() == ')')
    {
        const std::size_t open = slotDescription.find('(');
        if (open == std::string::npos)
        {
            KLOG("description", kLogError, " Bad slot name '", slotDescription, "' : Missing parenthesis.");
            return false;
        }
        const std::string slotName = slotDescription.substr(0, open);
        const std::string_view arguments =
            std::string_view(slotDescription).substr(open + 1, slotDescription.size() - open - 2);
        SignalInfo signal;
        if (!signals.GetSignal(signalName, signal))
        {
            LogDescription(__LINE__, "ConnectWithAdapter",
                           "The signal " + signalName + " does not exist in this component");
            return false;
        }
        SignalInfo slot;
        if (!slots.GetSlot(slotName, slot))
        {
            LogDescription(__LINE__, "ConnectWithAdapter", "The slot " + slotName + " does not exist in this component");
            return false;
        }
        return CallWithSignature(signal.type, [&](auto signalTag) {
            return CallWithSignature(slot.type, [&](auto slotTag) {
                return ConnectWithAdapter<decltype(signalTag)::value, decltype(slotTag)::value>(signals, slots, signal,
                                                                                              slot, arguments);
            });
        });
    }

    SignalInfo signal;
    if (!signals.GetSignal(signalName, signal))
    {
        LogDescription(__LINE__, "CheckConnection", "The signal " + signalName + " does not exist in this component");
        return false;
    }
    SignalInfo slot;
    if (!slots.GetSlot(slotDescription, slot))
    {
        LogDescription(__LINE__, "CheckConnection",
                       "The slot " + slotDescription + " does not exist in this component");
        return false;
    }
    if (signal.type != slot.type)
    {
        LogDescription(__LINE__, "CheckConnection",
                       std::string("The signal type ") + SignalTypeName(signal.type) +
                           " is not compatible with the slot type " + SignalTypeName(slot.type));
        return false;
    }
    return CallWithSignature(signal.type, [&](auto tag) {
        constexpr int N = decltype(tag)::value;
        auto callable = boost::any_cast<SlotOf<N>>(slot.value);
        if (!callable)
        {
            KLOG("internal", kLogError, "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
            return false;
        }
        return Connect<N>(signals, slots, signal, slot, std::move(callable));
    });
}

bool SignalConnector::Disconnect(const std::string& signalName, const std::string& slotDescription)
{
    std::string slotName = slotDescription;
    if (!slotDescription.empty() && slotDescription.back() == ')')
        slotName = slotDescription.substr(0, slotDescription.find('('));
    SignalInfo signal;
    if (!mSignals->GetSignal(signalName, signal))
    {
        LogDescription(__LINE__, "operator()", "The signal " + signalName + " does not exist in this component");
        return false;
    }
    SignalInfo slot;
    if (!mSlots->GetSlot(slotName, slot))
    {
        LogDescription(__LINE__, "operator()", "The slot " + slotName + " does not exist in this component");
        return false;
    }
    auto& connections = mSignals->GetConnections();
    const auto it = connections.find(ConnectionKey {mSignals, signal.name, mSlots, slot.name});
    if (it == connections.end())
    {
        KLOG("internal", kLogError, "[SignalConnector::Disconnect] connection does not exist ", signalName);
        return false;
    }
    if (it->second.connected())
        it->second.disconnect();
    connections.erase(it);
    return true;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
