#pragma once
// The state shared by everything built for one GUI: constants, resolutions, skins, styles,
// components and actions by name, templates, and the parameter-id lookup.

#include "DeclarativeUI/Builder/BasicShared.h"
#include "DeclarativeUI/Builder/ComponentTemplate.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class ISamplesManager;
}

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
class ISmartComponentListener;
class IParameterControllerGenerator;

/// One window size of the GUI.
struct Resolution
{
    std::string name;
    std::string imageFolder;
    int width = 0;
    int height = 0;
};

/// One skin of the skins folder.
struct SkinRecord
{
    std::string fileName;
    std::string displayName;
    std::string subSkin;
};

/// An action owned by the GUI; its deleter comes from the place that created it.
using ActionPtr = std::unique_ptr<ISmartComponentListener, void (*)(ISmartComponentListener*)>;

/// Everything built for one GUI shares one SShared; the builder owns it. Message thread only.
class SShared : public BasicShared
{
public:
    using Node = rapidxml::xml_node<char>;
    /// (component name, parameter name, internal flag in/out) -> parameter id, 0xFFFFFFFF = none.
    using ParamIdLookup = std::function<uint32_t(const std::string&, const std::string&, bool&)>;

    SShared();
    SShared(SShared&&) = default;
    SShared& operator=(SShared&&) = default;
    ~SShared() override;

    Signals* GetSignalsOwner(const std::string& name) override;
    Slots* GetSlotsOwner(const std::string& name) override;

    /// The component of that name, or null.
    SmartComponent* FindComponent(const std::string& name) const;
    /// The action of that name, or null.
    ISmartComponentListener* FindAction(const std::string& name) const;

    std::vector<Resolution> mResolutions;
    std::string mCurrentResolution;
    float mScale = 1.0f;
    std::vector<SkinRecord> mSkins;
    int mSlotIndex = 0;
    std::string mResourcesFolder;
    std::string mCurrentSkin;
    std::string mSizeName;
    int32_t mSizeParamId = -1;
    SmartComponent* mRootComponent = nullptr;
    SmartComponent* mMessageManager = nullptr;
    void* mParamTooltipManager = nullptr;
    void* mTextTooltipManager = nullptr;
    /// Predefined styles: style name -> its element (in a document the builder keeps).
    std::map<std::string, Node*> mPredefinedStyles;
    /// Aliases of attribute texts.
    std::map<std::string, std::string> mAliases;
    /// When set, the readers record the names of the colour attributes they met.
    bool mRecordColourNames = false;
    std::set<std::string> mColourAttributeNames;
    /// When set, the builders do not hand the layout's look-and-feel element to the look and feel.
    bool mSuppressLookAndFeel = false;
    std::map<std::string, SmartComponent*> mComponents;
    std::map<std::string, ActionPtr> mActions;
    std::unordered_map<std::string, ComponentTemplate> mTemplates;
    bool mTemplateExpansion = false;
    IParameterControllerGenerator* mGenerator = nullptr;
    bool mRecordUsedComponents = false;
    std::set<std::string> mUsedElementNames;
    ParamIdLookup mParamIdLookup;
    bool mStrictParameters = false;
    IPresetManager* mPresetManager = nullptr;
    /// The samples manager of the GUI's slot (not owned; the builder's), or null.
    ISamplesManager* mSamplesManager = nullptr;
    /// The names of the widgets registered for MIDI assignment (IViewControlled::RegisterForMidiAssignment).
    std::vector<std::string> mMidiAssignableWidgets;

    /// Template ids being expanded (a template may not instantiate itself, directly or not).
    std::vector<std::string> mTemplateStack;
    /// Nesting depth of pre-processing walks; bounded so a layout cannot exhaust the stack.
    int mWalkDepth = 0;
    static constexpr int kMaxWalkDepth = 200;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
