#pragma once
// A parameter model for the tests of the text, choice and button widgets: continuous, discrete
// and data parameters that record every write and every edit gesture, a builder over them, and
// mouse events with modifiers.

#include "../DeclarativeUI/BuilderTestLayouts.h"
#include "../DeclarativeUI/DeclarativeUITestSupport.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"

#include <boost/any.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TextWidgetTest
{
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

struct Param
{
    Param() = default;
    Param(std::string n, std::vector<std::string> i = {}, float v = 0.0f)
        : name(std::move(n)), items(std::move(i)), value(v)
    {
    }
    std::string name;
    std::vector<std::string> items; // empty: continuous (or data)
    float value = 0.0f;
    /// A data parameter holds these bytes (its size is fixed by the first assignment).
    std::vector<unsigned char> data;
    /// Every value written, as the widget gave it (no clamping here: the tests check the widgets).
    std::vector<float> writes;
    int dataWrites = 0;
    int openEdits = 0;
    int edits = 0;
    /// The controller takes mouse-downs (an assignment mode is on).
    bool intercept = false;
    bool keepsIntercepted = true;
    /// Each write reports back to the view, as the editor's controllers do.
    bool echo = false;
};

class Controller : public DUI::IParameterController
{
public:
    Controller(uint32_t id, Param* p, DUI::IViewControlled* view) : IParameterController(id), mP(p), mView(view) {}
    float GetValue() const override { return mP ? mP->value : 0.0f; }
    std::pair<const void*, std::size_t> GetData() const override
    {
        return mP && !mP->data.empty() ? std::pair<const void*, std::size_t> {mP->data.data(), mP->data.size()}
                                       : std::pair<const void*, std::size_t> {nullptr, 0};
    }
    std::string GetDataAsString() const override
    {
        if (mP == nullptr || mP->data.empty())
            return {};
        const auto* bytes = reinterpret_cast<const char*>(mP->data.data());
        return std::string(bytes, strnlen(bytes, mP->data.size()));
    }
    bool IsDiscrete() const override { return mP && !mP->items.empty(); }
    int GetNbDiscreteValues() const override { return mP ? static_cast<int>(mP->items.size()) : 0; }
    float GetDefaultValue() const override { return 0.0f; }
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override { return mP ? mP->name : std::string(); }
    std::string GetDisplayName() const override { return GetName(); }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override { return mP ? mP->items : std::vector<std::string>(); }
    std::size_t GetDataSize() const override { return mP ? mP->data.size() : 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    bool InterceptMouseDown(bool, bool) override { return mP && mP->intercept; }
    bool KeepsInterceptedClick() const override { return !mP || mP->keepsIntercepted; }
    void SetData(const void* data, std::size_t length, bool notify) override
    {
        if (mP == nullptr)
            return;
        std::vector<unsigned char> block(mP->data.size(), 0);
        std::memcpy(block.data(), data, std::min(length, block.size()));
        mP->data = block;
        ++mP->dataWrites;
        if (notify && mP->echo && mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    void SetValue(bool notify, float value) override
    {
        if (mP == nullptr)
            return;
        mP->writes.push_back(value);
        mP->value = value;
        if (notify && mP->echo && mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    bool BeginEdit() override
    {
        if (mP)
            ++mP->openEdits;
        return true;
    }
    bool EndEdit() override
    {
        if (mP && mP->openEdits > 0)
        {
            --mP->openEdits;
            ++mP->edits;
        }
        return true;
    }

private:
    Param* mP;
    DUI::IViewControlled* mView;
};

/// Parameters by id, for widgets made directly.
class Generator : public DUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<DUI::IParameterController> CreateParamController(uint32_t id, DUI::SmartComponent*,
                                                                     DUI::IViewControlled* view) override
    {
        return std::make_unique<Controller>(id, &params[id], view);
    }
    void RetargetParamController(DUI::IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    std::map<uint32_t, Param> params;
};

/// A builder whose parameters are the table below, by name.
class Builder : public BuilderTest::TestBuilder
{
public:
    Builder(std::map<uint32_t, Param>& table, Korvane::JuceKorvaneLib::IPresetManager* presets, DUI::SmartComponent* root)
        : TestBuilder(presets, root, 0), params(table)
    {
    }
    std::unique_ptr<DUI::IParameterController> CreateParamController(uint32_t id, DUI::SmartComponent*,
                                                                     DUI::IViewControlled* view) override
    {
        const auto found = params.find(id);
        return std::make_unique<Controller>(id, found != params.end() ? &found->second : nullptr, view);
    }
    uint32_t GetParamIdFromName(const std::string& component, const std::string& name, bool& internal) override
    {
        for (const auto& [id, p] : params)
            if (p.name == name)
                return id;
        return TestBuilder::GetParamIdFromName(component, name, internal);
    }
    /// Owned by the test, so that it outlives the widgets.
    std::map<uint32_t, Param>& params;
};

/// A built GUI of one layout, over the parameters the test puts in `builder->params`.
class Gui
{
public:
    Gui() : root("JUCED_VIEW_COMP")
    {
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        root.setSize(600, 400);
        builder = std::make_unique<Builder>(params, &presets, &root);
    }
    /// Builds `components` (inside a components element); true when the build succeeded.
    bool Build(const std::string& components, const std::string& extra = {})
    {
        return builder->BuildUI(folder.Write(
                   "gui.xml", BuilderTest::Layout(extra + "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">" +
                                                  components + "</components>"))) == 1;
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder->GetShared().FindComponent(name));
    }
    std::string Error() const { return builder->GetLastError(); }

    std::map<uint32_t, Param> params;
    BuilderTest::TempFolder folder;
    BuilderTest::FakePresets presets;
    Korvane::JuceKorvaneLib::DeclarativeUI::ViewComp root;
    std::unique_ptr<Builder> builder;
};

/// A mouse event on the component with modifier flags (juce::ModifierKeys bits).
inline juce::MouseEvent MouseOn(juce::Component& component, int modifiers = 0, juce::Point<float> at = {})
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(modifiers), 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time(), at, juce::Time(), 1, false);
}

/// The callable of a named slot of a component (registered on demand); empty when it has none.
template <typename Sig>
std::function<Sig> SlotCall(DUI::Slots& owner, const std::string& name)
{
    DUI::SignalInfo info;
    if (!owner.GetSlot(name, info))
        return {};
    return boost::any_cast<std::function<Sig>>(info.value);
}

/// Connects to a named signal of a component and records what it carries as text.
class Recorder
{
public:
    Recorder(DUI::Signals& owner, const std::string& name)
    {
        DUI::SignalInfo info;
        if (!owner.GetSignal(name, info))
            return;
        using namespace DUI;
        auto add = [this](std::string text) { values.push_back(std::move(text)); };
        switch (info.type)
        {
        case e_void_void:
            mConnection = boost::any_cast<VoidSignal*>(info.value)->connect([add] { add(""); });
            break;
        case e_void_int:
            mConnection = boost::any_cast<IntSignal*>(info.value)->connect([add](int v) { add(std::to_string(v)); });
            break;
        case e_void_int_float:
            mConnection = boost::any_cast<IntFloatSignal*>(info.value)->connect(
                [add](int id, float v) { add(std::to_string(id) + ":" + std::to_string(v)); });
            break;
        case e_void_string:
            mConnection = boost::any_cast<StringSignal*>(info.value)->connect([add](const std::string& v) { add(v); });
            break;
        case e_void_string_int:
            mConnection = boost::any_cast<SignalOf<e_void_string_int>*>(info.value)->connect(
                [add](const std::string& s, int v) { add(s + ":" + std::to_string(v)); });
            break;
        case e_void_double:
            mConnection = boost::any_cast<DoubleSignal*>(info.value)->connect(
                [add](double v) { add(std::to_string(v)); });
            break;
        default:
            break;
        }
        connected = mConnection.connected();
    }
    std::vector<std::string> values;
    bool connected = false;

private:
    boost::signals2::scoped_connection mConnection;
};

} // namespace TextWidgetTest
