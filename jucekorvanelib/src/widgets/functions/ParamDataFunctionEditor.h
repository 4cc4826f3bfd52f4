#pragma once
// The function editor of the layouts ("paramdata-functioneditor"): its points live in one data
// parameter, the 868-byte function block.

#include "widgets/functions/FunctionEditor.h"
#include "widgets/functions/FunctionPointRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Reads the block whenever the parameter changes (at most "points-limit" points of the count,
/// never more than the block carries; an empty block is answered with the default point, written
/// back) and writes the whole block after every edit. The block it wrote itself comes back
/// without rebuilding the points. Message thread only.
class ParamDataFunctionEditor : public FunctionEditor
{
public:
    static constexpr int kFunctionDataRole = kRoleCount;

    /// Throws CException when "function-data" is not bound, "points-limit" exceeds 72 or the
    /// parameter's declared size exceeds the block's 868 bytes.
    static std::unique_ptr<ParamDataFunctionEditor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           DeclarativeUI::SShared& shared);
    static void Register();

    ParamDataFunctionEditor(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void WriteFunctionToModel() override;
    const FunctionPointRecord& GetBuffer() const { return mBuffer; }

protected:
    std::vector<uint32_t> GestureParams() const override;

private:
    void ReadBlock();

    FunctionPointRecord mBuffer;
    std::vector<unsigned char> mLastWritten;
};

} // namespace Korvane::JuceKorvaneLib
