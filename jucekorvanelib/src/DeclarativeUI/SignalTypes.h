#pragma once
// The thirteen signatures of named signals and slots, their numbers and their types.

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Signature numbers carried by every signal and slot entry. e_void_bytes has no type.
enum ESignalType : int32_t
{
    e_void_void = 0,
    e_void_int = 1,
    e_void_int_int = 2,
    e_void_int_int_int = 3,
    e_void_int_float = 4,
    e_void_string = 5,
    e_void_string_string = 6,
    e_void_string_int = 7,
    e_void_string_int_int = 8,
    e_void_double = 9,
    e_void_double_double = 10,
    e_void_double_int = 11,
    e_void_string_double = 12,
    e_void_bytes = 13
};

/// The enumerator's name ("e_void_int"), "unknown" outside the range.
const char* SignalTypeName(int32_t type);

template <int N>
struct SignatureOf;
template <> struct SignatureOf<0> { using type = void(); };
template <> struct SignatureOf<1> { using type = void(int); };
template <> struct SignatureOf<2> { using type = void(int, int); };
template <> struct SignatureOf<3> { using type = void(int, int, int); };
template <> struct SignatureOf<4> { using type = void(int, float); };
template <> struct SignatureOf<5> { using type = void(const std::string&); };
template <> struct SignatureOf<6> { using type = void(const std::string&, const std::string&); };
template <> struct SignatureOf<7> { using type = void(const std::string&, int); };
template <> struct SignatureOf<8> { using type = void(const std::string&, int, int); };
template <> struct SignatureOf<9> { using type = void(double); };
template <> struct SignatureOf<10> { using type = void(double, double); };
template <> struct SignatureOf<11> { using type = void(double, int); };
template <> struct SignatureOf<12> { using type = void(const std::string&, double); };

/// The signal object of signature N (default combiner, int groups, boost mutex).
template <int N>
using SignalOf = boost::signals2::signal<typename SignatureOf<N>::type>;
/// The slot callable of signature N.
template <int N>
using SlotOf = std::function<typename SignatureOf<N>::type>;

using VoidSignal = SignalOf<e_void_void>;
using IntSignal = SignalOf<e_void_int>;
using IntFloatSignal = SignalOf<e_void_int_float>;
using StringSignal = SignalOf<e_void_string>;
using DoubleSignal = SignalOf<e_void_double>;

/// Compile-time tag of a signature number.
template <int N>
struct SignatureTag
{
    static constexpr int value = N;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
