#pragma once
// The "copyselector" action: a two-click copy and paste over a row of copy icons.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{
class CopyIcon;
class IUndoSystem;
class IPresetManager;

/// The first click on an icon chooses the source ("TrigCopy"), the next the destination
/// ("TrigPaste", inside one named undo transaction); the layout's connections copy, and the slot
/// "PasteDone" ends the operation. Parameters: the chosen index, one source flag per icon, one
/// paste-target flag per icon (read). Icon i (from 1) is the i-th "component". Message thread only.
class CopySelector : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    enum State : int32_t
    {
        kIdle = 0,
        kCopying = 1
    };

    CopySelector(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, uint64_t nbComponents, bool showOnCopy,
                 IPresetManager* presetManager);
    ~CopySelector() override;

    static std::unique_ptr<CopySelector> Create(const Node& node, const std::string& title,
                                                DeclarativeUI::SShared& shared);
    static void Register();

    /// Writes the index parameter and the source flags for icon k (0: none).
    void SelectIndex(uint64_t k);
    void RefreshIcons();
    void PasteDone();

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    int GetState() const { return mState; }
    uint64_t GetCurrentIndex() const { return mCurrentIndex; }
    bool IsPasteTarget(uint64_t k) const;
    bool IsUndoTransactionOpened() const { return mUndoTransactionOpened; }
    /// The transaction name of a paste on icon k.
    std::string TransactionNameFor(uint64_t k) const;

private:
    IUndoSystem* UndoSystem() const;
    void SetParamAt(std::size_t position, float value);

    std::vector<uint32_t> mParamIds;
    uint64_t mCurrentIndex = 0;
    int32_t mState = kIdle;
    std::vector<CopyIcon*> mIcons;
    std::string mCopyText, mCopiedText, mPasteText;
    uint64_t mNbComponents;
    std::vector<bool> mPasteTargets;
    bool mUndoTransactionOpened = false;
    std::string mTransactionName;
    bool mShowOnCopy;
    bool mResetToFirstIndex = true;
    IPresetManager* mPresetManager;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTrigCopy;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTrigPaste;
};

} // namespace Korvane::JuceKorvaneLib
