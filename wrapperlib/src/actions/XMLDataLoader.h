#pragma once
// Loads the routing block of the item a discrete parameter chooses from an algorithm file.

#include "actions/IParamAction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "xml_data_loader": one algorithm file per item of the source; when the source changes, the
/// file of its item becomes a 48-bit routing block (bit dest x 6 + src - 1; dest 0..7, src 1..6)
/// written as 6 bytes into the destination. Ids outside the block are logged and skipped; a
/// missing, unreadable or malformed file is logged and leaves the destination as it was.
class XMLDataLoader : public IParamAction
{
public:
    static constexpr std::size_t kBlockSize = 6;

    XMLDataLoader(IParamActionHost& host, uint32_t source, uint32_t destination, std::vector<std::string> paths);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;
    const std::vector<uint8_t>& GetRoutingBlock() const { return mBlock; }

private:
    /// Reads the file into the block; false (logged or silent) when nothing is to be written.
    bool ReadAlgorithm(const std::string& path);

    IParamActionHost& mHost;
    uint32_t mSource;
    uint32_t mDestination;
    std::vector<std::string> mPaths;
    std::vector<uint8_t> mBlock;
    float mLastSourceValue = -1.0f;
};

} // namespace Korvane::WrapperLib
