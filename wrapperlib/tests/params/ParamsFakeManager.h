#pragma once
// Test double of the plug-in controller's parameter side: parameters by id, one listener
// registry, descriptors by id.

#include "Params/BaseParameter.h"
#include "Params/GuiParamController.h"
#include "Params/IParamManager.h"
#include "Params/InternalParam.h"
#include "Params/ParamDescriptor.h"

#include "CLog.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

class ParamsFakeManager : public Korvane::WrapperLib::IParamManager
{
public:
    using ParamDescriptor = Korvane::WrapperLib::ParamDescriptor;

    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override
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
        Korvane::WrapperLib::BaseParameter::AddListener(&mRegistry, id, listener, mPresetLoading);
        return it->second.get();
    }

    void UnregisterController(uint32_t id, Korvane::WrapperLib::GuiParamController* controller) override
    {
        if (id == 0xFFFFFFFFu)
            return;
        if (mParams.find(id) == mParams.end())
        {
            CLog::GetInstance()->Log("internal", Korvane::kLogError, "UnregisterController: no parameter ", id);
            return;
        }
        if (auto* registry = controller->FindListenedRegistry(id))
            Korvane::WrapperLib::BaseParameter::RemoveListener(registry, id, controller);
    }

    uint32_t RegisterController(uint32_t id, Korvane::WrapperLib::GuiParamController* controller) override
    {
        if (id != 0xFFFFFFFFu)
            Korvane::WrapperLib::BaseParameter::AddListener(&mRegistry, id, controller, mPresetLoading);
        return mRegistrations++;
    }

    void ChangeRegisteredController(Korvane::WrapperLib::GuiParamController* controller, uint32_t oldId,
                                    uint32_t newId) override
    {
        UnregisterController(oldId, controller);
        if (newId != 0xFFFFFFFFu && mParams.find(newId) != mParams.end())
            Korvane::WrapperLib::BaseParameter::AddListener(&mRegistry, newId, controller, mPresetLoading);
    }

    Korvane::WrapperLib::InternalParam& AddInternal(uint32_t id, float value = 0.0f)
    {
        auto param = std::make_unique<Korvane::WrapperLib::InternalParam>(id, "P" + std::to_string(id), false,
                                                                            nullptr, "", value, &mRegistry);
        auto& ref = *param;
        mParams[id] = std::move(param);
        return ref;
    }

    Korvane::WrapperLib::ParamListenerRegistry mRegistry;
    std::map<uint32_t, std::unique_ptr<Korvane::WrapperLib::BaseParameter>> mParams;
    std::map<uint32_t, ParamDescriptor> mDescriptors;
    ParamDescriptor mFallback;
    uint32_t mRegistrations = 0;
    bool mPresetLoading = false;
};
