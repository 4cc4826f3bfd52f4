#pragma once
// A builder over a fake parameter model and a temporary resources folder of layout files, for
// the tests of whole builds.

#include "BuilderTestSupport.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Preset/manager/IPresetManager.h"

#include <Resources.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace BuilderTest
{
/// A view component that counts the alerts and web pages it would open instead of opening them.
class QuietViewComp : public Korvane::JuceKorvaneLib::DeclarativeUI::ViewComp
{
public:
    using ViewComp::ViewComp;
    void ShowLoadErrorAlert() override { ++alerts; }
    void OpenProductWebPage() override { ++webPages; }
    int alerts = 0;
    int webPages = 0;
};

namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

/// One discrete parameter of the fake model.
struct FakeParameter
{
    std::string name;
    std::vector<std::string> values;
    float value = 0.0f;
    int writes = 0;
    float defaultValue = 0.0f;
    /// Each write reports back to the view, as the editor's controllers do.
    bool echo = false;
    /// Edit gestures begun and ended.
    int edits = 0;
    int openEdits = 0;
};

class FakeController : public DUI::IParameterController
{
public:
    FakeController(uint32_t id, FakeParameter* parameter, DUI::IViewControlled* view = nullptr)
        : IParameterController(id), mParameter(parameter), mView(view)
    {
    }
    float GetValue() const override { return mParameter ? mParameter->value : 0.0f; }
    bool IsDiscrete() const override { return true; }
    int GetNbDiscreteValues() const override { return mParameter ? static_cast<int>(mParameter->values.size()) : 0; }
    float GetDefaultValue() const override { return mParameter ? mParameter->defaultValue : 0.0f; }
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override { return mParameter ? mParameter->name : std::string(); }
    std::string GetDisplayName() const override { return GetName(); }
    std::string GetValueText() const override { return {}; }
    std::string GetDescription() const override { return {}; }
    std::vector<std::string> GetItemList() const override
    {
        return mParameter ? mParameter->values : std::vector<std::string>();
    }
    std::size_t GetDataSize() const override { return 0; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void*, std::size_t, bool) override {}
    void SetValue(bool, float value) override
    {
        if (mParameter)
        {
            mParameter->value = value;
            ++mParameter->writes;
            if (mParameter->echo && mView != nullptr)
                mView->UpdateViewFromModel(mParamId);
        }
    }
    bool BeginEdit() override
    {
        if (mParameter)
            ++mParameter->openEdits;
        return true;
    }
    bool EndEdit() override
    {
        if (mParameter && mParameter->openEdits > 0)
        {
            --mParameter->openEdits;
            ++mParameter->edits;
        }
        return true;
    }

private:
    FakeParameter* mParameter;
    DUI::IViewControlled* mView;
};

class FakePresets : public Korvane::JuceKorvaneLib::IPresetManager
{
public:
    bool GetGuiValue(const std::string& key, std::string& value, int) const override
    {
        const auto found = gui.find(key);
        if (found == gui.end())
            return false;
        value = found->second;
        return true;
    }
    void SetGuiValue(const std::string& key, const std::string& value, bool, int slot) override
    {
        gui[key] = value;
        lastSlot = slot;
    }
    std::map<std::string, std::string> gui;
    int lastSlot = -1;
};

/// The builder of the tests: parameters by name from a small table ("Size" is id 7).
class TestBuilder : public DUI::UIBuilder
{
public:
    TestBuilder(Korvane::JuceKorvaneLib::IPresetManager* presets, DUI::SmartComponent* root, int slot)
        : UIBuilder(presets, &Midi(), root, slot)
    {
    }
    std::unique_ptr<DUI::IParameterController> CreateParamController(uint32_t id, DUI::SmartComponent*,
                                                                     DUI::IViewControlled* view) override
    {
        const auto found = parameters.find(id);
        return std::make_unique<FakeController>(id, found != parameters.end() ? &found->second : nullptr, view);
    }
    void RetargetParamController(DUI::IParameterController* controller, uint32_t id) override
    {
        if (controller != nullptr)
            controller->SetParamId(id);
    }
    uint32_t GetParamIdFromName(const std::string& component, const std::string& name, bool& internal) override
    {
        for (const auto& entry : parameters)
            if (entry.second.name == name)
                return entry.first;
        return UIBuilder::GetParamIdFromName(component, name, internal);
    }
    std::unique_ptr<DUI::SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        if (std::string(node.name(), node.name_size()) == "productwidget")
            return std::make_unique<DUI::SmartComponent>(title);
        return nullptr;
    }
    std::unique_ptr<DUI::SmartComponent> CreateHostedProductComponent(const Node& node, const std::string& title,
                                                                      bool& buildChildren) override
    {
        buildChildren = true;
        if (std::string(node.name(), node.name_size()) == "hostedwidget")
            return std::make_unique<DUI::SmartComponent>(title);
        return nullptr;
    }

    std::map<uint32_t, FakeParameter> parameters;

private:
    /// Exists before the builder asks it for its configuration.
    static Korvane::JuceKorvaneLib::IMidiAssignmentManager& Midi()
    {
        return *Korvane::JuceKorvaneLib::BasicMidiAssignmentManager::GetInstance();
    }
};

/// A temporary resources folder, removed with the object.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device random;
        path = (std::filesystem::temp_directory_path() / ("qnx-builder-" + std::to_string(random()))).string();
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Writes a file below the folder (creating its folders); answers its full path.
    std::string Write(const std::string& relative, const std::string& text) const
    {
        const auto full = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
        return full.string();
    }

    std::string path;
};

/// "<rootnode>" + body + "</rootnode>".
inline std::string Layout(const std::string& body) { return "<rootnode>" + body + "</rootnode>"; }
/// The preset save form ("PresetSavePopup") with every child it looks for, hidden, at height y.
inline std::string PresetSaveForm(int y = 0)
{
    return "<preset-save-popup title=\"PresetSavePopup\" x=\"0\" y=\"" + std::to_string(y)
        + "\" w=\"400\" h=\"300\" hide=\"1\">" + R"(
  <textbox title="Save Preset Name" x="10" y="10" w="200" h="24"/>
  <textbox title="Save Author Name" x="10" y="40" w="200" h="24"/>
  <browsercombobox title="Save Pack Selector" x="10" y="70" w="200" h="24" item-type="Packs">
    <textbox title="Save Pack Selector text" x="0" y="0" w="170" h="24"/>
    <button title="Save Pack Selector button" x="170" y="0" w="30" h="24" monostable="1"/>
  </browsercombobox>
  <browsercombobox title="Save Type Selector" x="10" y="100" w="200" h="24" item-type="Types">
    <textbox title="Save Type Selector text" x="0" y="0" w="170" h="24"/>
    <button title="Save Type Selector button" x="170" y="0" w="30" h="24" monostable="1"/>
  </browsercombobox>
  <textbox title="Save Comment Name Editor" x="10" y="130" w="200" h="24"/>
  <button title="Save Buttons Cancel" x="10" y="250" w="80" h="28" monostable="1"/>
  <button title="Save Buttons Ok" x="100" y="250" w="80" h="28" monostable="1"/>
  <button title="Toolbar_Save_Title" x="10" y="200" w="300" h="24" monostable="1"/>
</preset-save-popup>)";
}
} // namespace BuilderTest
