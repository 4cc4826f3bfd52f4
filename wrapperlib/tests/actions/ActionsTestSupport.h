#pragma once
// Test double of the controller as parameter actions see it, and a small recording action.

#include "actions/IParamActionHost.h"
#include "actions/SlotParamActions.h"

#include "Params/BaseParameter.h"
#include "Params/InternalParam.h"
#include "Params/ParamDescriptor.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class ActionsFakeHost : public Korvane::WrapperLib::IParamActionHost
{
public:
    using ParamValue = Korvane::WrapperLib::ParamValue;

    const Korvane::WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        const auto it = mDescriptors.find(id);
        return it != mDescriptors.end() ? it->second : mFallback;
    }
    Korvane::WrapperLib::ParamInterface* AddParamListener(uint32_t id,
                                                          Korvane::WrapperLib::IParamListener* listener) override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
        Korvane::WrapperLib::BaseParameter::AddListener(&mRegistry, id, listener, false);
        return it->second.get();
    }

    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            return false;
        it->second->SetValue(ParamValue(value), static_cast<int>(origin), Korvane::WrapperLib::kAlwaysNotify);
        return true;
    }
    bool GetParamValue(uint32_t id, ParamValue& value) const override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            return false;
        value = it->second->GetValue();
        return true;
    }
    void BeginParamEdit(uint32_t origin, uint32_t id) override { mEdits.push_back("begin " + std::to_string(origin) + " " + std::to_string(id)); }
    void EndParamEdit(uint32_t origin, uint32_t id) override { mEdits.push_back("end " + std::to_string(origin) + " " + std::to_string(id)); }
    uint32_t TakeNextOriginId() override { return mNextOriginId++; }
    Korvane::WrapperLib::ParamNameToIdFunction GetFunParamNameToId(uint32_t slot) const override
    {
        const auto names = mNames;
        return [names, slot](const std::string& name) {
            const auto it = names.find(name);
            return it == names.end() ? Korvane::WrapperLib::kNoParamId : slot * 1000000u + it->second;
        };
    }
    std::unique_ptr<Korvane::WrapperLib::IParamAction> CreateProductParamAction(
        Korvane::WrapperLib::SlotParamActions& slot, const rapidxml::xml_node<char>& node,
        Korvane::JuceKorvaneLib::DeclarativeUI::SShared& shared,
        const Korvane::WrapperLib::ParamNameToIdFunction& nameToId) override
    {
        if (mProduct)
            return mProduct(slot, node, shared, nameToId);
        return nullptr;
    }

    /// Adds a parameter of slot 0 with the given index and name.
    void AddParam(uint32_t index, const std::string& name, float value = 0.0f)
    {
        mNames[name] = index;
        mParams[index] = std::make_unique<Korvane::WrapperLib::InternalParam>(index, name, false, nullptr, "", value,
                                                                              &mRegistry);
    }
    float Value(uint32_t id) const
    {
        ParamValue v;
        GetParamValue(id, v);
        return v.GetFloat();
    }

    Korvane::WrapperLib::ParamListenerRegistry mRegistry;
    std::map<uint32_t, std::unique_ptr<Korvane::WrapperLib::BaseParameter>> mParams;
    std::map<std::string, uint32_t> mNames;
    std::map<uint32_t, Korvane::WrapperLib::ParamDescriptor> mDescriptors;
    Korvane::WrapperLib::ParamDescriptor mFallback;
    std::vector<std::string> mEdits;
    uint32_t mNextOriginId = 12;
    std::function<std::unique_ptr<Korvane::WrapperLib::IParamAction>(
        Korvane::WrapperLib::SlotParamActions&, const rapidxml::xml_node<char>&,
        Korvane::JuceKorvaneLib::DeclarativeUI::SShared&, const Korvane::WrapperLib::ParamNameToIdFunction&)>
        mProduct;
};
