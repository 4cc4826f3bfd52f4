#pragma once
// What the hardware service asks of the resources server: the latest version of a product, such
// as the synthesizer's firmware.

#include "ProductKey.h"

#include <string>

namespace Korvane::UpdateManager
{

class UpdateManager;

/// The firmware product of the synthesizer: SKU "quartonyx", type "firmware".
ProductKey FirmwareProductKey();

/// Registers (or refreshes) the product with its installed version, asks the server about it on
/// this thread (a blocking request with time-outs) and answers the latest version the server
/// offers; empty when the server does not know the product or cannot be reached (logged). When
/// this request failed, `failure` (when given) is set to the cause in a few words (the version of
/// an earlier answer is still answered). Never throws.
std::string LookUpLatestVersion(UpdateManager& manager, const ProductKey& key, const std::string& localVersion,
                                std::string* failure = nullptr);

} // namespace Korvane::UpdateManager
