#pragma once
// The strip between two items of a browser column: horizontal between rows, vertical between
// the items of a grid's row. Declared as a child of its browser, it names the columns it serves
// and is never shown itself; the columns place copies of it. Message thread.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "MCBItemseparator": draws what its attributes give (background, border, image).
class MCBSeparator : public DeclarativeUI::SmartComponent
{
public:
    MCBSeparator(const std::string& name, DeclarativeUI::SShared* shared) : SmartComponent(name), mShared(shared) {}

    static std::unique_ptr<MCBSeparator> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    /// A copy of the template named after it ("_" and the index unless the index is -1), with its
    /// attributes, kind and size at the zoom factor `scale`.
    static std::unique_ptr<MCBSeparator> CopyOf(const MCBSeparator& separator, int64_t index, float scale);

    std::vector<std::string> mListNames;
    uint64_t mIndex = 0;
    bool mVertical = false;

private:
    DeclarativeUI::SShared* mShared;
};
} // namespace Korvane::JuceKorvaneLib
