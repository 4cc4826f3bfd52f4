#pragma once
// The view that a host window shows: it holds the GUI's ViewComp, draws the error screen of a
// GUI that could not be built and runs the delayed rebuild.

#include "DeclarativeUI/SmartComponent.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class UIBuilder;
class ViewComp;

/// One per editor window. Message thread only.
class BaseView : public SmartComponent
{
public:
    /// Reads "tmp/xml_files.txt" of the resources (the layout files a rebuild copies again).
    BaseView(UIBuilder* builder, ViewComp* viewComponent, bool guiLoaded);
    ~BaseView() override;

    virtual bool IsRenderable() const { return true; }
    /// Builds the GUI again; the editor's view does it, the base does nothing.
    virtual void Rebuild() {}

    /// Copies every source of the copy list over its destinations again. Developer mode only,
    /// and only for destinations inside the resources folder.
    void RemoveCopiedXmlFiles();
    /// Emits "GuiWillRebuild" and rebuilds 200 ms later (a new request restarts the wait).
    void StartRebuild();
    bool IsRebuildPending() const;

    void SetGuiLoaded(bool loaded) { mGuiLoaded = loaded; }
    bool IsGuiLoaded() const { return mGuiLoaded; }
    UIBuilder* GetBuilder() const { return mBuilder; }
    /// A view made before its GUI (an editor window) learns its builder and GUI holder later.
    void SetBuilder(UIBuilder* builder) { mBuilder = builder; }
    void SetViewComponent(ViewComp* viewComponent) { mViewComponent = viewComponent; }
    ViewComp* GetViewComponent() const { return mViewComponent; }
    void SetOpenGLVersion(const std::string& version) { mOpenGLVersion = version; }
    const std::string& GetOpenGLVersion() const { return mOpenGLVersion; }
    /// Source path -> destination paths, as read from xml_files.txt.
    const std::unordered_map<std::string, std::set<std::string>>& GetXmlCopyList() const { return mXmlCopyList; }
    /// Reads a copy list file (lines "source;destination"); answers whether it could be read.
    bool ReadXmlCopyList(const std::string& path);
    /// Developer mode (the "debug" mode marker file exists); the copy list is only used then.
    void SetDeveloperMode(bool on) { mDeveloperMode = on; }
    bool IsDeveloperMode() const { return mDeveloperMode; }

    // SmartComponent
    void PaintDebugOutline(juce::Graphics& g) override;
    void PropagateLayout() override;

private:
    class RebuildHelper;

    std::unordered_map<std::string, std::set<std::string>> mXmlCopyList;
    ViewComp* mViewComponent = nullptr;
    UIBuilder* mBuilder = nullptr;
    bool mGuiLoaded = true;
    bool mDeveloperMode = false;
    std::string mOpenGLVersion;
    std::unique_ptr<RebuildHelper> mRebuildTimer;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
