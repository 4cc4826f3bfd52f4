#pragma once
// A builder over continuous and list parameters for the slider tests, and mouse events aimed at
// a slider.

#include "../../DeclarativeUI/BuilderTestLayouts.h"
#include "../../DeclarativeUI/DeclarativeUITestSupport.h"

#include "widgets/sliders/ISlider.h"

#include <math/mapping/PotardMappingUtils.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SliderTest
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

/// One parameter of the fake model; an empty item list makes it continuous.
struct Param
{
    std::string name;
    std::vector<std::string> items;
    float value = 0.0f;
    float defaultValue = 0.0f;
    bool resettable = true;
    std::string unit;
    Korvane::MappingTools::PotardMappingHolder mapping;
    int writes = 0;
    int edits = 0;
    int openEdits = 0;
    /// Values written while no gesture was open.
    int writesOutsideGestures = 0;
    /// A data parameter's block (empty: a value parameter).
    std::vector<unsigned char> data;
    /// The controller reports that the parameters are being reloaded.
    bool busy = false;
    /// The parameter takes MIDI learn (its widgets' overlays then show the learn mode).
    bool midiAssignable = false;
};

/// A controller that keeps written values within 0..1 and refuses NaN, as the editor's does.
class ParamController : public DUI::IParameterController
{
public:
    ParamController(uint32_t id, Param* param, DUI::IViewControlled* view) : IParameterController(id), mParam(param), mView(view) {}
    float GetValue() const override { return mParam ? mParam->value : 0.0f; }
    bool IsDiscrete() const override { return mParam && !mParam->items.empty(); }
    int GetNbDiscreteValues() const override { return mParam ? static_cast<int>(mParam->items.size()) : 0; }
    float GetDefaultValue() const override { return mParam ? mParam->defaultValue : 0.0f; }
    int GetParamIndex() const override { return static_cast<int>(mParamId); }
    std::string GetName() const override { return mParam ? mParam->name : std::string(); }
    std::string GetDisplayName() const override { return GetName(); }
    std::string GetValueText() const override { return mParam ? std::to_string(mParam->value) : std::string(); }
    std::string GetDescription() const override { return {}; }
    std::string GetUnit() const override { return mParam ? mParam->unit : std::string(); }
    std::vector<std::string> GetItemList() const override { return mParam ? mParam->items : std::vector<std::string>(); }
    std::size_t GetDataSize() const override { return mParam ? mParam->data.size() : 0; }
    std::pair<const void*, std::size_t> GetData() const override
    {
        if (mParam == nullptr || mParam->data.empty())
            return {nullptr, 0};
        return {mParam->data.data(), mParam->data.size()};
    }
    bool IsControllerBusy() const override { return mParam && mParam->busy; }
    bool IsMidiAssignable() const override { return mParam && mParam->midiAssignable; }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetData(const void* data, std::size_t length, bool) override
    {
        if (mParam == nullptr || data == nullptr)
            return;
        const auto* bytes = static_cast<const unsigned char*>(data);
        mParam->data.assign(bytes, bytes + length);
        ++mParam->writes;
        if (mParam->openEdits == 0)
            ++mParam->writesOutsideGestures;
        if (mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    const Korvane::MappingTools::PotardMappingHolder* GetMapping() const override { return mParam ? &mParam->mapping : nullptr; }
    bool IsResettable() const override { return mParam && mParam->resettable; }
    void SetValue(bool, float value) override
    {
        if (mParam == nullptr || std::isnan(value))
            return;
        mParam->value = std::clamp(value, 0.0f, 1.0f);
        ++mParam->writes;
        if (mParam->openEdits == 0)
            ++mParam->writesOutsideGestures;
        if (mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    bool BeginEdit() override
    {
        if (mParam)
            ++mParam->openEdits;
        return true;
    }
    bool EndEdit() override
    {
        if (mParam && mParam->openEdits > 0)
        {
            --mParam->openEdits;
            ++mParam->edits;
        }
        return true;
    }

    /// Follows a re-targeting of its entry to another parameter.
    void Rebind(uint32_t id, Param* param)
    {
        SetParamId(id);
        mParam = param;
    }

private:
    Param* mParam;
    DUI::IViewControlled* mView;
};

class Builder : public BuilderTest::TestBuilder
{
public:
    Builder(Korvane::JuceKorvaneLib::IPresetManager* presets, DUI::SmartComponent* root) : TestBuilder(presets, root, 0) {}
    std::unique_ptr<DUI::IParameterController> CreateParamController(uint32_t id, DUI::SmartComponent*,
                                                                     DUI::IViewControlled* view) override
    {
        const auto found = params.find(id);
        return std::make_unique<ParamController>(id, found != params.end() ? &found->second : nullptr, view);
    }
    void RetargetParamController(DUI::IParameterController* controller, uint32_t id) override
    {
        const auto found = params.find(id);
        if (auto* own = dynamic_cast<ParamController*>(controller))
            own->Rebind(id, found != params.end() ? &found->second : nullptr);
        else if (controller != nullptr)
            controller->SetParamId(id);
    }
    uint32_t GetParamIdFromName(const std::string& component, const std::string& name, bool& internal) override
    {
        for (const auto& entry : params)
            if (entry.second.name == name)
                return entry.first;
        return TestBuilder::GetParamIdFromName(component, name, internal);
    }
    std::map<uint32_t, Param> params;
};

/// A root component with a builder whose parameters are "Cutoff" (1, continuous), "Mode"
/// (2, items Low/Band/High), "Steps" (3, five items), "Single" (4, one item), "Level" (5,
/// continuous, mapped 0..100 with precision 1).
class SliderFixture : public ::testing::Test
{
protected:
    SliderFixture() : mRoot("root")
    {
        KJ::Tests::EnsureJuce();
        mRoot.setSize(600, 400);
        mBuilder = std::make_unique<Builder>(&mPresets, &mRoot);
        auto& p = mBuilder->params;
        p[1].name = "Cutoff";
        p[2].name = "Mode";
        p[2].items = {"Low", "Band", "High"};
        p[3].name = "Steps";
        p[3].items = {"1", "2", "4", "8", "16"};
        p[4].name = "Single";
        p[4].items = {"Only"};
        p[5].name = "Level";
        Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(p[5].mapping, "linear", 1, 0.0f, 100.0f);
        p[5].mapping.mFineTunePrecision = 2;
    }

    /// Builds a layout of the elements; answers the builder's result (0 on failure).
    int Build(const std::string& elements, const std::string& styles = {})
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(styles + "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">"
                                                                           + elements + "</components>")));
    }
    template <typename T = KJ::ISlider>
    T* Find(const std::string& title)
    {
        return dynamic_cast<T*>(mRoot.GetChildComponent(title, true));
    }
    Param& P(uint32_t id) { return mBuilder->params[id]; }

    /// A left-button event on the slider at `at`, pressed at `down`.
    static juce::MouseEvent Event(KJ::ISlider& slider, juce::Point<float> at, juce::Point<float> down,
                                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, bool dragged = false,
                                  int clicks = 1)
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &slider, &slider, time, down, time, clicks, dragged);
    }
    /// Press at the centre, drag by (dx, dy) in one step, release.
    static void Drag(KJ::ISlider& slider, float dx, float dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        const auto end = centre + juce::Point<float>(dx, dy);
        slider.mouseDown(Event(slider, centre, centre, mods));
        slider.mouseDrag(Event(slider, end, centre, mods, true));
        slider.mouseUp(Event(slider, end, centre, juce::ModifierKeys(), true));
    }
    static void DoubleClick(KJ::ISlider& slider, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown(Event(slider, centre, centre, mods));
        slider.mouseUp(Event(slider, centre, centre, juce::ModifierKeys()));
        slider.mouseDoubleClick(Event(slider, centre, centre, mods, false, 2));
    }

    /// The toolkit, up before the first component and down after the last: a test program
    /// without a toolkit of its own for the whole run (the product's) would otherwise make the
    /// widgets and start their timers with no message loop, and the timers of the tests after
    /// it would never run.
    juce::ScopedJuceInitialiser_GUI mJuce;
    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    DUI::SmartComponent mRoot;
    std::unique_ptr<Builder> mBuilder;
};

} // namespace SliderTest
