#pragma once
// For the tests of the hardware views: components attached as the builder attaches them, and
// parameters held in memory (values by id, every host edit recorded in order).

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/SmartComponent.h"
#include "firmware/FirmwareUpdaterComponent.h"
#include "widgets/indicators/ProgressBar.h"
#include "widgets/windows/ATopLevelComponent.h"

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

/// The firmware updater's view as the layout places it: its percentage label and its bar, inside a
/// hidden popup that closes on a click beside it (a plain panel when not `inPopup`) held by
/// `root`, loaded as the builder loads it (throws as the view does without its bar).
struct PlacedUpdater
{
    Korvane::QuartonyxEditor::FirmwareUpdaterComponent* view = nullptr;
    Korvane::JuceKorvaneLib::ATopLevelComponent* popup = nullptr;
    Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent* label = nullptr;
    Korvane::JuceKorvaneLib::ProgressBar* bar = nullptr;
};
inline PlacedUpdater PlaceUpdater(Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent& root,
                                  Korvane::QuartonyxEditor::FirmwareUpdaterOptions options, bool inPopup = true,
                                  bool withBar = true)
{
    using Korvane::JuceKorvaneLib::ATopLevelComponent;
    using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
    using Korvane::QuartonyxEditor::FirmwareUpdaterComponent;
    PlacedUpdater placed;
    root.setSize(800, 600);
    auto view = std::make_unique<FirmwareUpdaterComponent>("FirmwareUpdater", std::move(options));
    view->setBounds(0, 0, 400, 200);
    auto label = std::make_unique<SmartComponent>(FirmwareUpdaterComponent::kPercentageChild);
    label->setBounds(0, 10, 40, 14);
    placed.label = Attach(*view, std::move(label));
    if (withBar)
    {
        auto bar = std::make_unique<Korvane::JuceKorvaneLib::ProgressBar>(FirmwareUpdaterComponent::kProgressBarChild);
        bar->setBounds(0, 30, 200, 8);
        placed.bar = Attach(*view, std::move(bar));
    }
    placed.view = view.get();
    std::unique_ptr<SmartComponent> parent;
    if (inPopup)
    {
        auto popup = std::make_unique<ATopLevelComponent>("Popup", ATopLevelComponent::kCloseOnClick);
        placed.popup = popup.get();
        parent = std::move(popup);
    }
    else
        parent = std::make_unique<SmartComponent>("Panel");
    parent->setBounds(100, 100, 400, 200);
    parent->setVisible(false);
    SmartComponent* held = parent.get();
    Attach(*held, std::move(view));
    Attach(root, std::move(parent));
    held->UpdateAfterChildrenLoading();
    placed.view->UpdateAfterChildrenLoading();
    return placed;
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
