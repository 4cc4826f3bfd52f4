#pragma once
// The browse tree a controller keyboard walks, the buttons of the panel that show its nodes, and
// what the browser hands the keyboard's screen.

#include "Preset/records/PresetData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class SmartFilledController;

/// A preset as the browser hands it to the keyboard side: it designates no preset when its
/// numeric id is 0 or its name is empty.
struct BrowserPresetRecord
{
    int32_t mPresetId = 0;
    std::string mName;
    bool Designates() const { return mPresetId != 0 && !mName.empty(); }
};

/// The three lines the keyboard's browser screen shows for the browser's current item: the
/// highlighted entry (mItem), the category being browsed (mCategory, "Types", "Instruments",
/// "Sound Banks" or the name of a type whose subtypes are browsed) and a third text; with the flag
/// that the entry is the selected one.
struct BrowserDisplayRecord
{
    std::string mCategory;
    std::string mItem;
    std::string mThird;
    bool mSelected = false;
};
/// What hardware filter browsing reports of the highlighted filter entry.
using FilterInfo = BrowserDisplayRecord;

/// A button of the browser panel that shows a node of the browse tree (the panel binds them; the
/// model works without any).
class IVisitableButton
{
public:
    virtual ~IVisitableButton() = default;
    virtual bool GetToggleState() const = 0;
    /// Shows the button on or off (no click).
    virtual void SetToggleState(bool on) = 0;
    /// A programmatic click, as if the user had pressed and released the button.
    virtual void Click() = 0;
    virtual void Refresh() {}
};

/// A node of the browse tree that a controller keyboard walks: the filter categories at the top,
/// their items or children below.
struct Visitable
{
    Visitable() = default;
    explicit Visitable(std::string name) : mName(std::move(name)) {}

    std::string mName;
    SmartFilledController* mController = nullptr;
    Visitable* mParent = nullptr;
    std::vector<std::unique_ptr<Visitable>> mChildren;
    /// 0 Instruments, 1 Types, 2 subtype level, 3 Sound Banks, 4 leaf, 5 My Favorites,
    /// 6 Liked Sounds, 7 tag, 8 My Playlists, 9 playlist.
    int32_t mKind = 0;
    IVisitableButton* mView = nullptr;
    int32_t mHighlightedIndex = 0;
    bool mItemsFromController = false;
    bool mWraps = true;
    bool mPending = false;
    int32_t mAutoDescend = 0;
    /// The text of entry `index`: the controller's item when the entries come from it, else the
    /// child's name; empty outside the entries.
    std::string GetEntryText(int32_t index) const;
};

/// What the keyboard's screen shows of the browse tree (and what is announced).
struct BrowseDisplay
{
    std::string mItem;
    std::string mCategory;
    std::string mDetail;
    bool mSelected = false;
};

/// The controller keyboard's output as the browser drives it (the plug-in supplies it while a
/// keyboard is attached).
class IBrowserHardwareOutput
{
public:
    virtual ~IBrowserHardwareOutput() = default;
    virtual void ShowPreset(const PresetData& preset, bool flag) = 0;
    virtual void ShowPartsScreen() = 0;
    virtual void RefreshParts() = 0;
    virtual void SelectPart() = 0;
    virtual void ShowBrowseDisplay(const BrowseDisplay& display) = 0;
    /// The keyboard leaves its browse screen (a list was entered down to its presets).
    virtual void LeaveBrowseScreen() {}
    /// The mark the keyboard's screen shows beside a liked preset.
    virtual std::string GetLikedMark() const { return {}; }
};
/// The nodes of the browse tree and the one the keyboard stands on.
///
/// Invariant: the root lives as long as its owner and every other node is owned by its parent;
/// the current node is the root, one of its descendants, or null, and never a destroyed node:
/// clearing a node's children moves a current node among them up to that node. Message thread.
class BrowseTreeNodes
{
public:
    Visitable* AddChildVisitable(Visitable& parent, const std::string& name, int32_t kind,
                                 SmartFilledController* controller, IVisitableButton* view);
    Visitable* FindOrAddChildVisitable(Visitable& parent, const std::string& name, int32_t kind);
    /// The entries of a node: its controller's visible items when they come from it, else its
    /// children.
    static int32_t CountVisitableItems(Visitable& node);
    Visitable& GetRootVisitable() { return mRootVisitable; }
    Visitable* GetCurrentVisitable() const { return mCurrentVisitable; }
    void SetCurrentVisitable(Visitable* node) { mCurrentVisitable = node; }

protected:
    /// Destroys the children of `node`; a current node among them is moved to `node`.
    void ClearVisitableChildren(Visitable& node);

    Visitable mRootVisitable {"Root"};
    Visitable* mCurrentVisitable = nullptr;
};
} // namespace Korvane::JuceKorvaneLib
