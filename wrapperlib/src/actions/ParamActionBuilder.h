#pragma once
// Builds the parameter actions of one slot from its actions file.

#include "actions/IParamAction.h"
#include "actions/ParamActionRegistry.h"

#include <rapidxml.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::WrapperLib
{
class IParamActionHost;
struct SlotParamActions;

/// Reads an actions file (root "rootnode": a "constants" section, action elements, nested
/// "xmlfile_actions" files and the layout pre-processor's for/if/with) and stores every action
/// it builds in the slot, in document order with nested files expanded in place. Names that the
/// registry does not know go to the host's product hook; a name nobody knows throws
/// "Unknown action: <name>". Runs on the thread that initialises the controller.
class ParamActionBuilder
{
public:
    /// (file name, full path out) -> found.
    using FileFinder = std::function<bool(const std::string&, std::string&)>;
    /// Nested files deeper than this are refused (a file that includes itself ends here).
    static constexpr int kMaxNestingDepth = 16;

    ParamActionBuilder(IParamActionHost& host, SlotParamActions& slot,
                       const ParamActionRegistry& registry = ParamActionRegistry::GetInstance());

    /// How nested file names are found; the resource search paths by default.
    void SetFileFinder(FileFinder finder) { mFinder = std::move(finder); }

    /// Builds the slot's actions from the file at `path` with fresh shared data bound to the
    /// slot. Any exception is logged ("[XML] Error on parse file <path>") and passed on.
    void BuildFromFile(const std::string& path);

    /// Builds the actions of one actions element (after pre-processing its children).
    void BuildActionsNode(const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared);

private:
    void Dispatch(const rapidxml::xml_node<char>& element, JuceKorvaneLib::DeclarativeUI::SShared& shared);
    void BuildNestedFile(const rapidxml::xml_node<char>& element, JuceKorvaneLib::DeclarativeUI::SShared& shared);
    void Keep(ParamActionPlacement placement, std::unique_ptr<IParamAction> action);

    IParamActionHost& mHost;
    SlotParamActions& mSlot;
    const ParamActionRegistry& mRegistry;
    FileFinder mFinder;
    ParamNameToIdFunction mNameToId;
    /// Paths of the files being built, outermost first.
    std::vector<std::string> mOpenFiles;
};

} // namespace Korvane::WrapperLib
