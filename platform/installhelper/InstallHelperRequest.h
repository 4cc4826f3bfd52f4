#pragma once
// The text of install helper requests: words and double-quoted values (which hold no double
// quote), as the update manager writes them and the per-user installer reads them.
//
//   INSTALL "<home>"  COMMAND "<archive>" TARGET "<folder>" RECORD "<name>" VERSION "<v>" CHECKSUM "<md5>"
//   UNINSTA "<install record>"
//   GETVERSION
//   CREAKSC
//
// The home value is left out when HOME is not set; INSTALL is then followed by two blanks.

#include <string>
#include <vector>

namespace Korvane::Platform
{

/// One token of a request: a bare word, or the text between two double quotes.
struct RequestToken
{
    std::string text;
    bool quoted = false;
};

/// Splits a request at blanks; false when a quoted value is not closed.
bool TokeniseHelperRequest(const std::string& request, std::vector<RequestToken>& tokens);

/// `value` between double quotes; empty when it holds a double quote itself (such a value is
/// never sent).
std::string QuoteHelperValue(const std::string& value);

} // namespace Korvane::Platform
