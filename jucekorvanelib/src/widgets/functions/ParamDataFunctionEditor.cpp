#include "widgets/functions/ParamDataFunctionEditor.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/WidgetGuard.h"
#include "widgets/functions/FunctionWidgetNames.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kDataEditorSource = "jucekorvanelib/src/widgets/ParamDataFunctionEditor";
float BlockValue01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

void ParamDataFunctionEditor::Register()
{
    ComponentFactory::AddComponent(std::string(FunctionWidgetNames::kParamDataFunctionEditorElement),
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<ParamDataFunctionEditor> ParamDataFunctionEditor::Create(const rapidxml::xml_node<char>& node,
                                                                         const std::string& name, SShared& shared)
{
    auto editor = std::make_unique<ParamDataFunctionEditor>(node, name, shared);
    editor->CheckRequiredParam(name, static_cast<std::size_t>(kFunctionDataRole));
    if (editor->pointsLimit > kMaxPointsLimit)
        throw CException("[FunctionEditor] " + name + ": points-limit " + std::to_string(editor->pointsLimit) +
                             " above the block's " + std::to_string(kMaxPointsLimit),
                         kDataEditorSource, __LINE__);
    const std::size_t declared = editor->GetParamController(editor->RoleId(kFunctionDataRole))->GetDataSize();
    if (declared > FunctionPointRecord::kSize)
        throw CException("[FunctionEditor] " + name + ": function-data declares " + std::to_string(declared) +
                             " bytes, above the block's " + std::to_string(FunctionPointRecord::kSize),
                         kDataEditorSource, __LINE__);
    editor->NotifyAllParamIds();
    return editor;
}

ParamDataFunctionEditor::ParamDataFunctionEditor(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 SShared& shared)
    : FunctionEditor(node, name, shared, {std::string(FunctionWidgetNames::kFunctionDataRole)})
{
    InitPointRecord(mBuffer);
}

std::vector<uint32_t> ParamDataFunctionEditor::GestureParams() const
{
    auto ids = FunctionEditor::GestureParams();
    ids.push_back(RoleId(kFunctionDataRole));
    return ids;
}

void ParamDataFunctionEditor::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam || paramId != RoleId(kFunctionDataRole))
    {
        FunctionEditor::UpdateViewFromModel(paramId);
        return;
    }
    const bool was = mUpdating;
    mUpdating = true;
    RunWidgetGuarded("FunctionEditor", GetComponentName(), "function data", [&] { ReadBlock(); });
    mUpdating = was;
}

void ParamDataFunctionEditor::ReadBlock()
{
    const auto [data, size] = GetParamController(RoleId(kFunctionDataRole))->GetData();
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes != nullptr && size == mLastWritten.size() && size > 0 && std::memcmp(bytes, mLastWritten.data(), size) == 0)
        return; // our own write coming back: the points are already these
    ResetFunction(false);
    ClearSelection();
    ReadPointRecord(data, size, mBuffer);
    std::vector<FunctionPointValues> inUse = PointsInUse(mBuffer, bytes != nullptr ? size : 0);
    if (inUse.size() > pointsLimit)
    {
        KLOG("parameters", kLogError, "[FunctionEditor] ", GetComponentName(), ": a block of ", mBuffer.count,
             " points, ", pointsLimit, " loaded");
        inUse.resize(pointsLimit);
    }
    else if (mBuffer.count > inUse.size())
        KLOG("parameters", kLogError, "[FunctionEditor] ", GetComponentName(), ": a block of ", mBuffer.count,
             " points carries ", inUse.size());
    std::vector<FunctionPointValues> triples;
    triples.reserve(inUse.size());
    float previous = 0.0f;
    for (const auto& p : inUse)
    {
        // Corrupt values are kept within the square and the order by x.
        const float x = std::max(previous, BlockValue01(p.x));
        previous = x;
        triples.push_back({x, BlockValue01(p.y), std::isfinite(p.curve) ? std::clamp(p.curve, 0.0f, 1.0f) : 0.5f});
    }
    mBuffer.count = static_cast<uint32_t>(triples.size());
    for (std::size_t i = triples.size(); i < FunctionPointRecord::kMaxPoints; ++i)
        mBuffer.points[i] = FunctionPointValues {0.0f, 0.0f, 0.0f};
    if (!triples.empty())
        LoadPoints(triples);
    else
    {
        ResetFunction(true);
        mUpdating = false;
        WriteFunctionToModel();
        mUpdating = true;
    }
    Points().ShowOrHideLastHandles();
    ReadPinIndexFromModel(kSustainPoint);
    ReadPinIndexFromModel(kLoopStartPoint);
    MarkDirty();
}

void ParamDataFunctionEditor::WriteFunctionToModel()
{
    if (mUpdating)
        return;
    auto* controller = GetParamController(RoleId(kFunctionDataRole));
    const std::size_t n = std::min(controller->GetDataSize(), FunctionPointRecord::kSize);
    std::memset(static_cast<void*>(&mBuffer), 0, sizeof mBuffer);
    const auto triples = Points().Triples();
    const std::size_t count = std::min<std::size_t>(triples.size(), FunctionPointRecord::kMaxPoints);
    mBuffer.count = static_cast<uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        mBuffer.points[i] = triples[i];
    const auto* bytes = reinterpret_cast<const unsigned char*>(&mBuffer);
    mLastWritten.assign(bytes, bytes + n);
    WithGesture([&] { SetParamData(RoleId(kFunctionDataRole), bytes, n, false); });
}

} // namespace Korvane::JuceKorvaneLib
