#pragma once
// Parameters of the sample widget tests: float and data parameters behind a generator, with the
// edit gestures they were given; and a samples manager that records what it is asked.

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Samples/ISamplesManager.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SampleWidgetSupport
{
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

struct Param
{
    std::string name;
    float value = 0.0f;
    float defaultValue = 0.0f;
    /// 0: a float parameter; otherwise a data parameter of this size.
    std::size_t dataSize = 0;
    std::string data;
    int openEdits = 0;
    int edits = 0;
    int writes = 0;
};

inline Param DataParam(const std::string& name, std::size_t size)
{
    Param param;
    param.name = name;
    param.dataSize = size;
    return param;
}

inline Param FloatParam(float value)
{
    Param param;
    param.value = value;
    return param;
}

class ParamController : public DUI::IParameterController
{
public:
    ParamController(uint32_t id, Param* param, DUI::IViewControlled* view) : IParameterController(id), mParam(param), mView(view) {}
    float GetValue() const override { return mParam != nullptr ? mParam->value : 0.0f; }
    std::pair<const void*, std::size_t> GetData() const override
    {
        return mParam != nullptr ? std::pair<const void*, std::size_t>(mParam->data.data(), mParam->data.size())
                                 : std::pair<const void*, std::size_t>(nullptr, 0);
    }
    std::string GetDataAsString() const override
    {
        return mParam != nullptr ? std::string(mParam->data.c_str()) : std::string();
    }
    bool IsDiscrete() const override { return false; }
    int GetNbDiscreteValues() const override { return 0; }
    float GetDefaultValue() const override { return mParam != nullptr ? mParam->defaultValue : 0.0f; }
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override { return mParam != nullptr ? mParam->name : std::string(); }
    std::string GetDisplayName() const override { return GetName(); }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return {}; }
    std::size_t GetDataSize() const override { return mParam != nullptr ? mParam->dataSize : 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void* data, std::size_t length, bool notify) override
    {
        if (mParam == nullptr)
            return;
        mParam->data.assign(static_cast<const char*>(data), length);
        ++mParam->writes;
        if (notify && mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    void SetValue(bool notify, float value) override
    {
        if (mParam == nullptr)
            return;
        mParam->value = value;
        ++mParam->writes;
        if (notify && mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    bool BeginEdit() override
    {
        if (mParam != nullptr)
            ++mParam->openEdits;
        return true;
    }
    bool EndEdit() override
    {
        if (mParam != nullptr && mParam->openEdits > 0)
        {
            --mParam->openEdits;
            ++mParam->edits;
        }
        return true;
    }

private:
    Param* mParam;
    DUI::IViewControlled* mView;
};

class Generator : public DUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<DUI::IParameterController> CreateParamController(uint32_t id, DUI::SmartComponent*,
                                                                     DUI::IViewControlled* view) override
    {
        const auto found = params.find(id);
        return std::make_unique<ParamController>(id, found != params.end() ? &found->second : nullptr, view);
    }
    void RetargetParamController(DUI::IParameterController* c, uint32_t id) override
    {
        if (c != nullptr)
            c->SetParamId(id);
    }
    std::map<uint32_t, Param> params;
};

/// A samples manager that stores what it is given and answers a set status.
class RecordingSamples : public Korvane::JuceKorvaneLib::ISamplesManager
{
public:
    int32_t CheckSample(const AudioSample& sample, std::string& path) const override
    {
        path = sample.mFolderSlot >= 0 ? root + "/" + sample.GetPath() : sample.GetPath();
        return kSampleFound;
    }
    int32_t LoadSample(const std::string& path, uint32_t id, bool) override
    {
        loads.emplace_back(id, path);
        stored[id] = path;
        return status;
    }
    AudioSample GetSample(uint32_t id) const override
    {
        const auto found = stored.find(id);
        return found == stored.end() ? AudioSample() : AudioSample(found->second, 0, -1);
    }
    const std::vector<uint32_t>& GetSampleParamIds() const override { return ids; }
    const std::vector<std::string>& GetSampleExtensions() const override { return extensions; }
    void CheckAllSamples() override {}
    std::string GetSamplesFolder() const override { return root; }

    std::vector<uint32_t> ids {1};
    std::vector<std::string> extensions {".wav"};
    std::map<uint32_t, std::string> stored;
    std::vector<std::pair<uint32_t, std::string>> loads;
    int32_t status = kSampleFound;
    std::string root;
};
} // namespace SampleWidgetSupport
