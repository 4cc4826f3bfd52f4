#pragma once
// The key under which the update manager keeps a product.

#include <string>
#include <tuple>

namespace Korvane::UpdateManager
{

/// A product's identity: its SKU (or numeric product id as text) and its type ("soft" for
/// software). Ordered by identifier, then type, byte by byte.
struct ProductKey
{
    std::string identifier;
    std::string type;

    ProductKey() = default;
    ProductKey(std::string identifierText, std::string typeText)
        : identifier(std::move(identifierText)), type(std::move(typeText))
    {
    }

    bool operator<(const ProductKey& other) const
    {
        return std::tie(identifier, type) < std::tie(other.identifier, other.type);
    }
    bool operator==(const ProductKey& other) const
    {
        return identifier == other.identifier && type == other.type;
    }
    bool operator!=(const ProductKey& other) const { return !(*this == other); }
};

} // namespace Korvane::UpdateManager
