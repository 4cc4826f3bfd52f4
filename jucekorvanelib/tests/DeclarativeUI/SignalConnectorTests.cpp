#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::Tests::LogCapture;

namespace
{
/// An object with one signal and one recording slot of each signature.
class Probe : public Signals, public Slots
{
public:
    Probe()
    {
        RegisterSignal("Void", e_void_void, &mVoid);
        RegisterSignal("Int", e_void_int, &mInt);
        RegisterSignal("IntInt", e_void_int_int, &mIntInt);
        RegisterSignal("IntIntInt", e_void_int_int_int, &mIntIntInt);
        RegisterSignal("String", e_void_string, &mString);
        RegisterSignal("StringDouble", e_void_string_double, &mStringDouble);
        RegisterSignal("Double", e_void_double, &mDouble);
        RegisterSlot<void()>("SlotVoid", e_void_void, [this] { calls.push_back("void"); });
        RegisterSlot<void(int)>("SlotInt", e_void_int, [this](int v) { calls.push_back("int " + std::to_string(v)); });
        RegisterSlot<void(int, int)>("SlotIntInt", e_void_int_int, [this](int a, int b) {
            calls.push_back("intint " + std::to_string(a) + " " + std::to_string(b));
        });
        RegisterSlot<void(int, float)>("SlotIntFloat", e_void_int_float, [this](int a, float b) {
            calls.push_back("intfloat " + std::to_string(a) + " " + std::to_string(b));
        });
        RegisterSlot<void(const std::string&)>("SlotString", e_void_string,
                                               [this](const std::string& s) { calls.push_back("string " + s); });
        RegisterSlot<void(const std::string&, int)>("SlotStringInt", e_void_string_int, [this](const std::string& s, int v) {
            calls.push_back("stringint " + s + " " + std::to_string(v));
        });
        RegisterSlot<void(double)>("SlotDouble", e_void_double,
                                   [this](double v) { calls.push_back("double " + std::to_string(v)); });
        RegisterSlot<void(const std::string&, double)>("SlotStringDouble", e_void_string_double,
                                                       [this](const std::string& s, double v) {
                                                           calls.push_back("stringdouble " + s + " " + std::to_string(v));
                                                       });
    }
    ~Probe() override { ReleaseLifeToken(); }

    SignalOf<e_void_void> mVoid;
    SignalOf<e_void_int> mInt;
    SignalOf<e_void_int_int> mIntInt;
    SignalOf<e_void_int_int_int> mIntIntInt;
    SignalOf<e_void_string> mString;
    SignalOf<e_void_string_double> mStringDouble;
    SignalOf<e_void_double> mDouble;
    std::vector<std::string> calls;
};

class SignalConnectorTest : public ::testing::Test
{
protected:
    bool Connect(const std::string& signal, const std::string& slot) { return SignalConnector(a, b).CheckConnection(signal, slot); }
    LogCapture log;
    Probe a, b;
};
} // namespace

TEST_F(SignalConnectorTest, DirectConnectionsNeedEqualSignatures)
{
    EXPECT_TRUE(Connect("Int", "SlotInt"));
    a.mInt(4);
    EXPECT_EQ(b.calls, std::vector<std::string>({"int 4"}));
    EXPECT_FALSE(Connect("Int", "SlotVoid"));
    EXPECT_EQ(log.Count("[CheckConnection] The signal type e_void_int is not compatible with the slot type e_void_void"), 1);
    EXPECT_EQ(log.Count("Signals:"), 1);
}

TEST_F(SignalConnectorTest, AdaptersTable)
{
    struct Case
    {
        const char* signal;
        const char* slot;
        bool connects;
        std::function<void(Probe&)> emit;
        std::vector<std::string> calls;
        const char* message; // part of the logged refusal
    };
    const std::vector<Case> cases {
        {"Int", "SlotInt($1)", true, [](Probe& p) { p.mInt(5); }, {"int 5"}, ""},
        {"Int", "SlotInt(7)", true, [](Probe& p) { p.mInt(5); }, {"int 7"}, ""},
        {"Int", "SlotVoid()", true, [](Probe& p) { p.mInt(5); }, {"void"}, ""},
        {"Int", "SlotInt(3.9)", true, [](Probe& p) { p.mInt(0); }, {"int 3"}, ""},
        {"Int", "SlotInt(12abc)", true, [](Probe& p) { p.mInt(0); }, {"int 12"}, ""},
        {"IntInt", "SlotIntInt($2, $1)", true, [](Probe& p) { p.mIntInt(1, 2); }, {"intint 2 1"}, ""},
        {"IntInt", "SlotIntInt($1,$1)", true, [](Probe& p) { p.mIntInt(1, 2); }, {"intint 1 1"}, ""},
        {"Int", "SlotStringInt('on', $1)", true, [](Probe& p) { p.mInt(9); }, {"stringint on 9"}, ""},
        {"Int", "SlotString('')", true, [](Probe& p) { p.mInt(9); }, {"string "}, ""},
        {"Int", "SlotString(`it's, ok`)", true, [](Probe& p) { p.mInt(9); }, {"string it's, ok"}, ""},
        {"String", "SlotStringDouble($1, 0.5)", true, [](Probe& p) { p.mString("x"); }, {"stringdouble x 0.500000"}, ""},
        {"Double", "SlotIntFloat(2, 1.5)", true, [](Probe& p) { p.mDouble(0.0); }, {"intfloat 2 1.500000"}, ""},
        {"Int", "SlotDouble($1)", false, nullptr, {},
         "Can't connect argument $1 of signal Int to argument 1 of slot SlotDouble: not the same type"},
        {"Int", "SlotInt($2)", false, nullptr, {}, "signal has 1 arguments."},
        {"Void", "SlotInt($1)", false, nullptr, {}, "signal has 0 arguments."},
        {"Int", "SlotInt($4)", false, nullptr, {}, "Bad value '$4' for argument 1 of slot SlotInt. Expected a int."},
        {"Int", "SlotString($01)", false, nullptr, {}, "Strings need to be between single quotes ' or back quotes `."},
        {"Int", "SlotInt(abc)", false, nullptr, {}, "Bad value 'abc' for argument 1 of slot SlotInt. Expected a int."},
        {"Int", "SlotString(abc)", false, nullptr, {}, "Bad value abc for argument 1 of slot SlotString"},
        {"Int", "SlotIntInt(1)", false, nullptr, {}, "[ParseAdapterArgs] Bad number of arguments for slot SlotIntInt. Expected 2, got 1."},
        {"Int", "SlotInt()", false, nullptr, {}, "Expected 1, got 0."},
        {"Int", "SlotIntInt(1,)", false, nullptr, {}, "Bad argument list: SlotIntInt(1,): missing argument after last comma"},
        {"Int", "SlotIntInt(1,,2)", false, nullptr, {}, "missing argument before comma."},
        {"Int", "SlotIntInt(,1)", false, nullptr, {}, "missing argument before comma."},
        {"Int", "SlotIntInt(1 2)", false, nullptr, {}, "missing comma after 1"},
        {"Int", "SlotString('abc)", false, nullptr, {}, "mismatched ' quote."},
        {"Int", ")", false, nullptr, {}, " Bad slot name ')' : Missing parenthesis."},
        {"Int", "SlotInt(x", false, nullptr, {}, "The slot SlotInt(x does not exist in this component"},
        {"Nothing", "SlotInt", false, nullptr, {}, "The signal Nothing does not exist in this component"},
        {"Int", "SlotIntInt(a, b)", false, nullptr, {}, "Bad value 'a' for argument 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.signal) + " -> " + c.slot);
        Probe source, target;
        log.Clear();
        EXPECT_EQ(SignalConnector(source, target).CheckConnection(c.signal, c.slot), c.connects);
        if (c.connects)
        {
            c.emit(source);
            EXPECT_EQ(target.calls, c.calls);
        }
        else
            EXPECT_GE(log.Count(c.message), 1) << (log.Lines().empty() ? "" : log.Lines().back());
    }
    // Only the first failing argument is reported.
    EXPECT_EQ(log.Count("Bad value 'b'"), 0);
}

TEST_F(SignalConnectorTest, TokenizerSplitsOnBlanksAndCommasOnly)
{
    std::vector<std::string_view> tokens;
    ASSERT_TRUE(SignalConnector::TokenizeAdapterArgs(" 1 ,  2 ", tokens, "S"));
    EXPECT_EQ(tokens, (std::vector<std::string_view> {"1", "2"}));
    ASSERT_TRUE(SignalConnector::TokenizeAdapterArgs("'a, b'", tokens, "S"));
    EXPECT_EQ(tokens, (std::vector<std::string_view> {"'a, b'"}));
    ASSERT_TRUE(SignalConnector::TokenizeAdapterArgs("  ", tokens, "S"));
    EXPECT_TRUE(tokens.empty());
    ASSERT_TRUE(SignalConnector::TokenizeAdapterArgs("`it's`", tokens, "S"));
    EXPECT_EQ(tokens.size(), 1u);
}

TEST_F(SignalConnectorTest, OneLiveConnectionPerSignalAndSlotName)
{
    EXPECT_TRUE(Connect("Int", "SlotInt(1)"));
    EXPECT_FALSE(Connect("Int", "SlotInt(2)"));
    EXPECT_EQ(log.Count("[SignalConnector::Connect] connection already exists Int"), 1);
    EXPECT_TRUE(SignalConnector(a, b).Disconnect("Int", "SlotInt(9)"));
    a.mInt(0);
    EXPECT_TRUE(b.calls.empty());
    EXPECT_TRUE(Connect("Int", "SlotInt"));
    EXPECT_FALSE(SignalConnector(a, b).Disconnect("Int", "SlotVoid"));
    EXPECT_EQ(log.Count("[SignalConnector::Disconnect] connection does not exist Int"), 1);
}

TEST_F(SignalConnectorTest, FanOutCallsSlotsInConnectionOrder)
{
    Probe c;
    EXPECT_TRUE(Connect("Int", "SlotInt"));
    EXPECT_TRUE(SignalConnector(a, c).CheckConnection("Int", "SlotInt($1)"));
    EXPECT_TRUE(SignalConnector(a, a).CheckConnection("Int", "SlotVoid()"));
    a.mInt(3);
    EXPECT_EQ(b.calls, std::vector<std::string>({"int 3"}));
    EXPECT_EQ(c.calls, std::vector<std::string>({"int 3"}));
    EXPECT_EQ(a.calls, std::vector<std::string>({"void"}));
}

TEST_F(SignalConnectorTest, ConnectionsEndWhenTheSlotOwnerGoes)
{
    auto target = std::make_unique<Probe>();
    EXPECT_TRUE(SignalConnector(a, *target).CheckConnection("Int", "SlotInt"));
    EXPECT_TRUE(SignalConnector(a, *target).CheckConnection("String", "SlotStringInt($1, 3)"));
    target.reset();
    a.mInt(1); // would call into freed memory without tracking
    a.mString("x");
    EXPECT_EQ(a.mInt.num_slots(), 0u);
}

TEST_F(SignalConnectorTest, UnknownSignatureNumbersAreRefused)
{
    Probe p;
    SignalInfo bogus {"Bytes", e_void_bytes, {}};
    EXPECT_FALSE(SignalConnector::CallWithSignature(bogus.type, [](auto) { return true; }));
    EXPECT_EQ(log.Count("[CallWithSignature] This signal type does not exist"), 1);
}

TEST_F(SignalConnectorTest, LookupRegistersOnDemandAndReportsUnknownNames)
{
    SignalInfo info;
    EXPECT_FALSE(a.GetSignal("Missing", info));
    EXPECT_EQ(log.Count("this signal has not been created: Missing"), 1);
    EXPECT_THROW(a.GetSlotType("Missing"), Korvane::CException);
    a.RegisterSignal("Int", e_void_int, &a.mInt);
    EXPECT_EQ(log.Count("[RegisterSignal] signal is registered for the second time : Int"), 1);
}

TEST_F(SignalConnectorTest, StaleEntriesBlockNothingAndAreErasedByDisconnect)
{
    EXPECT_TRUE(Connect("Int", "SlotInt"));
    a.mInt.disconnect_all_slots(); // the connection ends outside the connector
    EXPECT_TRUE(Connect("Int", "SlotInt($1)")); // the stale entry is reused
    a.mInt(6);
    EXPECT_EQ(b.calls, std::vector<std::string>({"int 6"}));
    a.mInt.disconnect_all_slots();
    EXPECT_TRUE(SignalConnector(a, b).Disconnect("Int", "SlotInt"));
    EXPECT_FALSE(SignalConnector(a, b).Disconnect("Int", "SlotInt"));
    EXPECT_EQ(log.Count("[SignalConnector::Disconnect] connection does not exist Int"), 1);
}
