#pragma once
// The text of the CException a call throws, for tests of exact error messages.

#include <CException.h>

#include <string>

namespace Korvane::JuceKorvaneLib::Tests
{
/// The full message of the CException thrown by `f`; "no error" when it throws none.
template <typename F>
std::string ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const CException& e)
    {
        return e.what();
    }
    return "no error";
}
} // namespace Korvane::JuceKorvaneLib::Tests
