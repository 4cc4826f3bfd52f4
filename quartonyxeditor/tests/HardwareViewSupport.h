#pragma once
// For the tests of the hardware views: components attached as the builder attaches them, and
// parameters held in memory (values by id, every host edit recorded in order).

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/SmartComponent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace HardwareTest
{
/// A child in the parent's table and among its toolkit children, as the builder attaches it.
template <typename Child>
Child* Attach(Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent& parent, std::unique_ptr<Child> child)
{
    Child* held = child.get();
    parent.addChildComponent(*held);
    parent.AddChildComponent(std::move(child));
    return held;
}

class MemoryParams : public Korvane::JuceKorvaneLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    class Controller : public Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController
    {
    public:
        Controller(uint32_t id, MemoryParams& owner) : IParameterController(id), mOwner(owner) {}
        float GetValue() const override { return mOwner.values[mParamId]; }
        bool IsDiscrete() const override { return false; }
        int GetNbDiscreteValues() const override { return 0; }
        float GetDefaultValue() const override { return 0.0f; }
        int GetParamIndex() const override { return static_cast<int>(mParamId); }
        std::string GetName() const override { return {}; }
        std::string GetDisplayName() const override { return {}; }
        std::string GetValueText() const override { return {}; }
        std::string GetDescription() const override { return {}; }
        std::vector<std::string> GetItemList() const override { return {}; }
        std::size_t GetDataSize() const override { return 0; }
        bool SelectForAssignment(bool, bool) override { return false; }
        void SetData(const void*, std::size_t, bool) override {}
        bool BeginEdit() override
        {
            mOwner.edits.push_back("begin " + std::to_string(mParamId));
            return true;
        }
        bool EndEdit() override
        {
            mOwner.edits.push_back("end " + std::to_string(mParamId));
            return true;
        }
        void SetValue(bool, float value) override
        {
            mOwner.values[mParamId] = value;
            mOwner.edits.push_back(std::to_string(mParamId) + "=" + std::to_string(static_cast<int>(value)));
        }

    private:
        MemoryParams& mOwner;
    };
    std::unique_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController>
    CreateParamController(uint32_t id, Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent*,
                          Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled*) override
    {
        return std::make_unique<Controller>(id, *this);
    }
    void RetargetParamController(Korvane::JuceKorvaneLib::DeclarativeUI::IParameterController* controller,
                                 uint32_t id) override
    {
        controller->SetParamId(id);
    }
    std::map<uint32_t, float> values;
    std::vector<std::string> edits;
};
} // namespace HardwareTest
