#pragma once
// Helpers of the layout builder tests: documents from text, message of a thrown CException.

#include "DeclarativeUI/Builder/SShared.h"

#include <CException.h>
#include <xml/XmlDocument.h>

#include <functional>
#include <memory>
#include <string>

namespace BuilderTest
{
using Node = rapidxml::xml_node<char>;

/// The message of the CException thrown by `f` without its "(file:line)" suffix; "" when none.
inline std::string ErrorText(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const Korvane::CException& e)
    {
        std::string text = e.what();
        const auto open = text.rfind('(');
        return open == std::string::npos ? text : text.substr(0, open);
    }
    return "";
}

/// A parsed document kept alive by the test.
inline std::unique_ptr<Korvane::XmlDocument> Parse(const std::string& text)
{
    return std::make_unique<Korvane::XmlDocument>(text, false, "<test>");
}

/// The names and titles of the nodes handed to a walk, as "name:title" pieces joined by blanks.
inline std::string Describe(const std::vector<std::string>& pieces)
{
    std::string out;
    for (const auto& p : pieces)
        out += (out.empty() ? "" : " ") + p;
    return out;
}
} // namespace BuilderTest
