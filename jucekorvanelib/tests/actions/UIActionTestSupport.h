#pragma once
// A layout builder over a small parameter model for the tests of the layout actions: parameters
// may be discrete or continuous, hold a data block or a value mapping, and every change reaches
// every view bound to the parameter, as in the editor.

#include "../DeclarativeUI/BuilderTestLayouts.h"
#include "../DeclarativeUI/DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IValueStream.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Undo/IUndoSystemGetter.h"

#include <math/mapping/PotardMappingHolder.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace UIActionTest
{
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

/// A number as "%g" writes it.
inline std::string ValueText(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

/// One parameter of the model.
struct ModelParam
{
    std::string name;
    /// Items of a discrete parameter; empty for a continuous one.
    std::vector<std::string> items;
    float value = 0.0f;
    float defaultValue = 0.0f;
    /// The block of a data parameter.
    std::vector<uint8_t> data;
    bool isData = false;
    /// Value mapping of a continuous parameter (null: none).
    std::unique_ptr<Korvane::MappingTools::PotardMappingHolder> mapping;
    int writes = 0;
    /// Host gestures: begins and ends seen, and the writes made outside one.
    int begins = 0;
    int ends = 0;
    int writesOutsideGesture = 0;
    /// Whether the assignment overlay may show MIDI learn on it; selections for assignment.
    bool midiAssignable = false;
    int assignmentSelections = 0;
};

class ActionModel;

class ModelController : public DUI::IParameterController
{
public:
    ModelController(ActionModel& model, uint32_t id, DUI::IViewControlled* view);
    ~ModelController() override;

    float GetValue() const override;
    std::pair<const void*, std::size_t> GetData() const override;
    bool IsDiscrete() const override;
    int GetNbDiscreteValues() const override;
    float GetDefaultValue() const override;
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override;
    std::string GetDisplayName() const override { return GetName(); }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override;
    std::size_t GetDataSize() const override { return GetData().second; }
    const Korvane::MappingTools::PotardMappingHolder* GetMapping() const override;
    bool SelectForAssignment(bool, bool) override
    {
        if (ModelParam* param = Param())
            ++param->assignmentSelections;
        return false;
    }
    void SetData(const void* data, std::size_t length, bool notify) override;
    void SetValue(bool notify, float value) override;
    bool BeginEdit() override
    {
        if (ModelParam* param = Param())
            ++param->begins;
        return true;
    }
    bool EndEdit() override
    {
        if (ModelParam* param = Param())
            ++param->ends;
        return true;
    }
    bool IsMidiAssignable() const override { return Param() != nullptr && Param()->midiAssignable; }

    DUI::IViewControlled* View() const { return mView; }

private:
    ModelParam* Param() const;
    ActionModel& mModel;
    DUI::IViewControlled* mView;
};

/// The parameters by id, and every live controller: a change is reported to every view bound to
/// the parameter, the writer's own included.
class ActionModel
{
public:
    ModelParam& Add(uint32_t id, const std::string& name, std::vector<std::string> items = {}, float value = 0.0f)
    {
        ModelParam& param = params[id];
        param.name = name;
        param.items = std::move(items);
        param.value = value;
        return param;
    }
    ModelParam* Find(uint32_t id)
    {
        const auto it = params.find(id);
        return it == params.end() ? nullptr : &it->second;
    }
    /// The host sets a value: every bound view hears of it.
    void Set(uint32_t id, float value)
    {
        if (ModelParam* param = Find(id))
            param->value = value;
        Notify(id);
    }
    void SetData(uint32_t id, std::vector<uint8_t> data)
    {
        if (ModelParam* param = Find(id))
            param->data = std::move(data);
        Notify(id);
    }
    void Notify(uint32_t id)
    {
        // A copy: a view may create or drop controllers while it is told.
        const std::vector<ModelController*> snapshot(controllers.begin(), controllers.end());
        for (ModelController* controller : snapshot)
            if (controllers.count(controller) != 0 && controller->GetParamId() == id && controller->View() != nullptr)
                controller->View()->UpdateViewFromModel(id);
    }

    std::map<uint32_t, ModelParam> params;
    std::set<ModelController*> controllers;
    /// Told of every write a view makes (id), before the views hear of it.
    std::function<void(uint32_t)> onWrite;
};

inline ModelController::ModelController(ActionModel& model, uint32_t id, DUI::IViewControlled* view)
    : IParameterController(id), mModel(model), mView(view)
{
    mModel.controllers.insert(this);
}
inline ModelController::~ModelController() { mModel.controllers.erase(this); }
inline ModelParam* ModelController::Param() const { return mModel.Find(mParamId); }
inline float ModelController::GetValue() const { return Param() != nullptr ? Param()->value : 0.0f; }
inline std::pair<const void*, std::size_t> ModelController::GetData() const
{
    const ModelParam* param = Param();
    if (param == nullptr || !param->isData)
        return {nullptr, 0};
    return {param->data.data(), param->data.size()};
}
inline bool ModelController::IsDiscrete() const { return Param() != nullptr && !Param()->items.empty(); }
inline int ModelController::GetNbDiscreteValues() const
{
    return Param() != nullptr ? static_cast<int>(Param()->items.size()) : 0;
}
inline float ModelController::GetDefaultValue() const { return Param() != nullptr ? Param()->defaultValue : 0.0f; }
inline std::string ModelController::GetName() const { return Param() != nullptr ? Param()->name : std::string(); }
inline std::vector<std::string> ModelController::GetItemList() const
{
    return Param() != nullptr ? Param()->items : std::vector<std::string>();
}
inline const Korvane::MappingTools::PotardMappingHolder* ModelController::GetMapping() const
{
    return Param() != nullptr ? Param()->mapping.get() : nullptr;
}
inline void ModelController::SetData(const void* data, std::size_t length, bool)
{
    if (ModelParam* param = Param())
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        param->data.assign(bytes, bytes + length);
        ++param->writes;
        if (param->begins == param->ends)
            ++param->writesOutsideGesture;
        if (mModel.onWrite)
            mModel.onWrite(mParamId);
        mModel.Notify(mParamId);
    }
}
inline void ModelController::SetValue(bool, float value)
{
    if (ModelParam* param = Param())
    {
        param->value = value;
        ++param->writes;
        if (param->begins == param->ends)
            ++param->writesOutsideGesture;
        if (mModel.onWrite)
            mModel.onWrite(mParamId);
        mModel.Notify(mParamId);
    }
}

/// The builder of the action tests: parameters by name from the model.
class ActionBuilder : public DUI::UIBuilder
{
public:
    /// The model outlives the builder: the actions' controllers leave it when the builder goes.
    ActionBuilder(Korvane::JuceKorvaneLib::IPresetManager* presets, DUI::SmartComponent* root, ActionModel& model)
        : UIBuilder(presets, Korvane::JuceKorvaneLib::BasicMidiAssignmentManager::GetInstance(), root, 0), model(model)
    {
    }
    std::unique_ptr<DUI::IParameterController> CreateParamController(uint32_t id, DUI::SmartComponent*,
                                                                     DUI::IViewControlled* view) override
    {
        return std::make_unique<ModelController>(model, id, view);
    }
    void RetargetParamController(DUI::IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    uint32_t GetParamIdFromName(const std::string& component, const std::string& name, bool& internal) override
    {
        for (const auto& entry : model.params)
            if (entry.second.name == name)
                return entry.first;
        return UIBuilder::GetParamIdFromName(component, name, internal);
    }
    DUI::IValueStreamSource* GetValueStreams() override { return streams; }

    ActionModel& model;
    /// The engine streams the widgets reach (null: none).
    DUI::IValueStreamSource* streams = nullptr;
};

/// An action "qnxtest-recorder" of the layouts: every slot a connection asks for exists, typed by
/// its prefix ("void_", "int_", "intint_", "double_", "doubledouble_", "doubleint_", "string_",
/// "stringint_"), and records what it receives; signals "sigint_..." and "sigdouble_..." exist on
/// demand and are emitted with Emit.
class RecorderAction : public DUI::ISmartComponentListener, public DUI::Slots, public DUI::Signals
{
public:
    explicit RecorderAction(const std::string& name) : ISmartComponentListener(name) {}
    ~RecorderAction() override { ReleaseLifeToken(); }
    void onSmartComponentClicked(DUI::SmartComponent*, const juce::MouseEvent&) override {}

    bool RegisterSlotImpl(const std::string& name) override
    {
        auto record = [this, name](const std::string& values) { got.push_back(values.empty() ? name : name + " " + values); };
        const auto prefixed = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
        if (prefixed("void_"))
            RegisterSlot<void()>(name, DUI::e_void_void, [record] { record(""); });
        else if (prefixed("intint_"))
            RegisterSlot<void(int, int)>(name, DUI::e_void_int_int,
                                         [record](int a, int b) { record(std::to_string(a) + " " + std::to_string(b)); });
        else if (prefixed("int_"))
            RegisterSlot<void(int)>(name, DUI::e_void_int, [record](int a) { record(std::to_string(a)); });
        else if (prefixed("doubledouble_"))
            RegisterSlot<void(double, double)>(name, DUI::e_void_double_double, [record](double a, double b) {
                record(ValueText(a) + " " + ValueText(b));
            });
        else if (prefixed("doubleint_"))
            RegisterSlot<void(double, int)>(name, DUI::e_void_double_int, [record](double a, int b) {
                record(ValueText(a) + " " + std::to_string(b));
            });
        else if (prefixed("double_"))
            RegisterSlot<void(double)>(name, DUI::e_void_double, [record](double a) { record(ValueText(a)); });
        else if (prefixed("stringint_"))
            RegisterSlot<void(const std::string&, int)>(name, DUI::e_void_string_int, [record](const std::string& a, int b) {
                record(a + " " + std::to_string(b));
            });
        else if (prefixed("string_"))
            RegisterSlot<void(const std::string&)>(name, DUI::e_void_string, [record](const std::string& a) { record(a); });
        else
            return false;
        return true;
    }
    bool RegisterSignalImpl(const std::string& name) override
    {
        if (name.rfind("sigint_", 0) == 0)
        {
            auto signal = std::make_unique<DUI::SignalOf<DUI::e_void_int>>();
            RegisterSignal(name, DUI::e_void_int, signal.get());
            mIntSignals[name] = std::move(signal);
            return true;
        }
        if (name.rfind("sigdouble_", 0) == 0)
        {
            auto signal = std::make_unique<DUI::SignalOf<DUI::e_void_double>>();
            RegisterSignal(name, DUI::e_void_double, signal.get());
            mDoubleSignals[name] = std::move(signal);
            return true;
        }
        return false;
    }
    void Emit(const std::string& name, int value)
    {
        if (auto it = mIntSignals.find(name); it != mIntSignals.end())
            (*it->second)(value);
    }
    void EmitDouble(const std::string& name, double value)
    {
        if (auto it = mDoubleSignals.find(name); it != mDoubleSignals.end())
            (*it->second)(value);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> result;
        result.swap(got);
        return result;
    }

    std::vector<std::string> got;

private:
    std::map<std::string, std::unique_ptr<DUI::SignalOf<DUI::e_void_int>>> mIntSignals;
    std::map<std::string, std::unique_ptr<DUI::SignalOf<DUI::e_void_double>>> mDoubleSignals;
};

/// The presets of the action windows; an undo history when a test gives one.
class ActionPresets : public BuilderTest::FakePresets, public Korvane::JuceKorvaneLib::IUndoSystemGetter
{
public:
    Korvane::JuceKorvaneLib::IUndoSystemGetter* GetUndoSystemGetter() const override
    {
        return undo != nullptr ? const_cast<ActionPresets*>(this) : nullptr;
    }
    void AddUndoListener(Korvane::JuceKorvaneLib::IUndoSystem::Listener*) override {}
    void RemoveUndoListener(Korvane::JuceKorvaneLib::IUndoSystem::Listener*) override {}
    Korvane::JuceKorvaneLib::IUndoSystem* GetUndoSystem() override { return undo.get(); }
    /// A preset or a state being applied, as the widgets ask it.
    bool IsAnyLoading() const override { return loading; }

    std::unique_ptr<Korvane::JuceKorvaneLib::IUndoSystem> undo;
    bool loading = false;
};

/// A window of components and actions built from one layout text.
class ActionWindow
{
public:
    ActionWindow() : mRoot("JUCED_VIEW_COMP")
    {
        DUI::ComponentFactory::AddAction("qnxtest-recorder", [](DUI::ActionCreation& c) -> std::unique_ptr<DUI::ISmartComponentListener> {
            return std::make_unique<RecorderAction>(c.title);
        });
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<ActionBuilder>(&mPresets, &mRoot, mModel);
    }
    ~ActionWindow()
    {
        // The actions go before the components they point to.
        mBuilder.reset();
    }
    /// Builds `<components>` + components + `</components><actions>` + actions; answers the
    /// builder's result (1 when built).
    int Build(const std::string& components, const std::string& actions)
    {
        return mBuilder->BuildUI(mFolder.Write(
            "gui.xml", BuilderTest::Layout(R"(<components x="0" y="0">)" + components + "</components><actions>" +
                                           actions + "</actions>")));
    }
    const std::string& Error() const { return mBuilder->GetLastError(); }
    DUI::SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }
    template <typename Action>
    Action* ActionOf(const std::string& name)
    {
        return dynamic_cast<Action*>(mBuilder->GetShared().FindAction(name));
    }
    ActionModel& Model() { return mModel; }
    ActionBuilder& Builder() { return *mBuilder; }
    DUI::SmartComponent& Root() { return mRoot; }
    ActionPresets& Presets() { return mPresets; }
    /// The folder the layout is written to (the build's resources folder).
    const std::string& Folder() const { return mFolder.path; }

private:
    BuilderTest::TempFolder mFolder;
    ActionPresets mPresets;
    ActionModel mModel;
    DUI::ViewComp mRoot;
    std::unique_ptr<ActionBuilder> mBuilder;
};

/// Records what reaches its slots as text lines ("Name 1 2").
class SlotRecorder : public DUI::Slots
{
public:
    ~SlotRecorder() override { ReleaseLifeToken(); }
    void Void(const std::string& name)
    {
        RegisterSlot<void()>(name, DUI::e_void_void, [this, name] { got.push_back(name); });
    }
    void Int(const std::string& name)
    {
        RegisterSlot<void(int)>(name, DUI::e_void_int, [this, name](int a) { got.push_back(name + " " + std::to_string(a)); });
    }
    void IntInt(const std::string& name)
    {
        RegisterSlot<void(int, int)>(name, DUI::e_void_int_int, [this, name](int a, int b) {
            got.push_back(name + " " + std::to_string(a) + " " + std::to_string(b));
        });
    }
    void Double(const std::string& name)
    {
        RegisterSlot<void(double)>(name, DUI::e_void_double, [this, name](double a) {
            got.push_back(name + " " + ValueText(a));
        });
    }
    void String(const std::string& name)
    {
        RegisterSlot<void(const std::string&)>(name, DUI::e_void_string,
                                               [this, name](const std::string& a) { got.push_back(name + " " + a); });
    }
    /// Connects `signal` of `source` to the slot `slot`; false when the connector refuses.
    bool Listen(DUI::Signals& source, const std::string& signal, const std::string& slot)
    {
        return DUI::SignalConnector(source, *this).CheckConnection(signal, slot);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> result;
        result.swap(got);
        return result;
    }
    std::vector<std::string> got;
};

using Lines = std::vector<std::string>;
} // namespace UIActionTest
