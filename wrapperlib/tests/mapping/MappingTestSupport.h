#pragma once
// Shared set-up of the mapping manager tests: the product's parameter XML with a test's own
// parameters added, and the integers and texts that mapping and name parameters hold.

#include "controller/ControllerTestSupport.h"
#include <VST3/collaborators/ControllerLookupTypes.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace MappingTest
{
using namespace ControllerTest;

/// The product's parameter XML of a test's resources folder, edited in memory and saved back.
class ProductXml
{
public:
    /// Where item lists, panel (VST) parameters and internal parameters are inserted.
    static constexpr const char* kItemLists = "  <vst>";
    static constexpr const char* kVstParams = "    <!-- Current values of the panel parameters";
    static constexpr const char* kInternalParams = "  </internal>";

    explicit ProductXml(const std::filesystem::path& folder) : mFile(folder / "Quartonyx Connect.xml")
    {
        std::ifstream in(mFile);
        mXml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void InsertBefore(const std::string& marker, const std::string& text)
    {
        // The inserted definitions take the place of the product's own where both have one.
        const std::string tag = "<param name=\"";
        for (std::size_t p = text.find(tag); p != std::string::npos; p = text.find(tag, p + 1))
        {
            const std::size_t begin = p + tag.size();
            const std::size_t own = mXml.find(tag + text.substr(begin, text.find('"', begin) - begin) + "\"");
            if (own == std::string::npos)
                continue;
            const std::size_t lineStart = mXml.rfind('\n', own) + 1;
            mXml.erase(lineStart, mXml.find('\n', own) - lineStart + 1);
        }
        const std::size_t at = mXml.find(marker);
        if (at == std::string::npos)
            ADD_FAILURE() << "the product's parameter XML has no " << marker;
        else
            mXml.insert(at, text);
    }
    void Save() const { std::ofstream(mFile, std::ios::trunc) << mXml; }

private:
    std::filesystem::path mFile;
    std::string mXml;
};

/// The integer a parameter holds (a mapping parameter's stored target); `fallback` without data.
inline int32_t StoredInt(BaseController& c, uint32_t id, int32_t fallback = -2)
{
    const BaseController::ParamData data = c.GetParamDataValue(id);
    int32_t value = fallback;
    if (data.mValid && data.mData != nullptr && data.mSize >= sizeof(value))
        std::memcpy(&value, data.mData, sizeof(value));
    return value;
}
inline void StoreInt(BaseController& c, uint32_t id, int32_t value, int origin = kOriginController)
{
    ParamValue stored(&value, sizeof(value));
    c.SetParamValue(origin, id, stored);
}
/// The text a data parameter holds, up to its first zero byte.
inline std::string StoredText(BaseController& c, uint32_t id)
{
    const BaseController::ParamData data = c.GetParamDataValue(id);
    if (!data.mValid || data.mData == nullptr)
        return {};
    const auto* bytes = static_cast<const char*>(data.mData);
    return std::string(bytes, strnlen(bytes, data.mSize));
}
inline void StoreText(BaseController& c, uint32_t id, const std::string& text, int origin = kOriginController)
{
    ParamValue value(text.data(), text.size());
    c.SetParamValue(origin, id, value);
}
} // namespace MappingTest
