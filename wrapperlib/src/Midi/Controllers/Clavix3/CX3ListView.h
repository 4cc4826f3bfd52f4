#pragma once
// The lists of the third-generation keyboard: a title line and a window of at most seven rows,
// one of them selected. The rows live here; the keyboard receives the title and the count, the
// rows entering its window at the top or the bottom, and the moves of its selection. The playlist
// view and the more menu are built on it.

#include "Midi/Controllers/Clavix3/CX3Widgets.h"
#include "Midi/Controllers/Clavix3/CX3Format.h"

#include <functional>

namespace Korvane::WrapperLib
{
/// The payload of rows that carry nothing.
struct CX3NoPayload
{
};

template <typename T>
class CX3ListView : public CX3SysexScreen
{
public:
    using Item = CX3ListItem<T>;

    CX3ListView(std::string_view name, std::string_view title, OutputHWManager& manager) : CX3SysexScreen(name, manager)
    {
        using namespace JuceKorvaneLib::DeclarativeUI;
        mState.mTitle = std::string(title);
        mState.mSend = [this](const SysexBytes& bytes) { SendSysex(bytes); };
        RegisterSignal("CloseRequested", e_void_void, &mCloseRequestedSignal);
        RegisterSlot<void()>("RefreshContents", e_void_void, [this] { RefreshContents(); });
        RegisterSlot<void(const std::string&)>("SetScreenTitle", e_void_string, [this](const std::string& text) {
            mState.mTitle = text;
            Display(false);
        });
    }

    /// The row at index was chosen; nothing here.
    virtual bool SelectElement(uint64_t index)
    {
        (void)index;
        return false;
    }
    /// Rebuilds the rows; nothing here.
    virtual void RefreshContents() {}

    void DisplayImpl() override { FullRefresh(mState); }

    /// The encoder moves the selection (kept inside the rows; an empty list takes the turn and
    /// does nothing); the validate control's release chooses the selected row.
    bool HandleEvent(const SysexEvent& event) override
    {
        if (event.mKind == SysexEvent::kEncoderTurn)
        {
            const uint64_t count = mState.mItems.size();
            if (event.mSteps == 0 || count == 0)
                return true;
            const uint64_t from = mState.mSelectedIndex;
            const int64_t target = std::clamp<int64_t>(static_cast<int64_t>(from) + event.mSteps, 0,
                                                       static_cast<int64_t>(count) - 1);
            if (static_cast<uint64_t>(target) == from)
                return true;
            mState.mSelectedIndex = static_cast<uint64_t>(target);
            MoveSelection(mState, from, mState.mSelectedIndex);
            mSelectionChanged(from, mState.mSelectedIndex);
            return true;
        }
        if (event.mKind == SysexEvent::kValidate)
        {
            if (event.mPressed == 0 && !mState.mItems.empty())
                SelectElement(mState.mSelectedIndex);
            return true;
        }
        return false;
    }

    void AddItem(Item item)
    {
        if (item.mSideIcon)
            mState.mItemsHaveIcons = true;
        mState.mItems.push_back(std::move(item));
        const uint64_t index = mState.mItems.size() - 1;
        const uint64_t end = CX3Window::End(mState.mSelectedIndex, mState.mItems.size());
        const uint64_t begin = end < 8 ? 0 : end - 7;
        if (mState.mEnabled && begin <= index && index < end)
            FullRefresh(mState);
    }

    /// Disables the list, removes its rows and resets the selection.
    void ClearItems()
    {
        mState.mEnabled = false;
        mState.mItems.clear();
        mState.mSelectedIndex = 0;
        mState.mItemsHaveIcons = false;
        FullRefresh(mState);
    }

    CX3ListState<T>& GetListState() { return mState; }
    const CX3ListState<T>& GetListState() const { return mState; }
    /// Fired after every move of the selection (previous, new).
    boost::signals2::signal<void(uint64_t, uint64_t)> mSelectionChanged;

protected:
    CX3ListState<T> mState;
    JuceKorvaneLib::DeclarativeUI::VoidSignal mCloseRequestedSignal;
};

/// The user's playlists, filled once at construction.
class CX3PlaylistView : public CX3ListView<CX3NoPayload>
{
public:
    CX3PlaylistView(std::string_view name, OutputHWManager& manager);
    /// Choosing a playlist on the keyboard is not supported: logged, and reported as not handled.
    bool SelectElement(uint64_t index) override;
};

/// The menu of preset and part actions.
class CX3MoreMenu : public CX3ListView<std::function<bool()>>
{
public:
    CX3MoreMenu(std::string_view name, OutputHWManager& manager, bool multi);
    ~CX3MoreMenu() override;
    void RefreshContents() override { ResetListState(mMulti); }
    bool SelectElement(uint64_t index) override;
    void UpdateTitle();
    void ResetListState(bool multi);

private:
    bool mMulti = false;
    boost::signals2::scoped_connection mPresetChanged;
};
} // namespace Korvane::WrapperLib
