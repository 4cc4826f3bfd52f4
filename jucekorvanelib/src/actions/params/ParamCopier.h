#pragma once
// The "param_copier" action: copy and paste of blocks of parameters, one paste gesture being one
// undo step.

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
class IPresetManager;
class IUndoSystem;

/// S blocks of B parameters; selector k (one per block) chooses block k for "Copy"; the last
/// parameter of the list chooses where "Paste" goes. The clipboard holds values (or data blocks
/// up to 1280 bytes). "PasteFirst" ... "PasteLast" form one undo transaction, which the copier
/// opens and closes itself: a transaction it left open is closed before it opens another and
/// when it goes. Message thread.
class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr std::size_t kMaxCopiedData = 1280;

    ParamCopier(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& ids, int selectors, int blockSize, IPresetManager* presetManager);
    ~ParamCopier() override;

    static std::unique_ptr<ParamCopier> Create(const Node& node, const std::string& title,
                                               DeclarativeUI::SShared& shared);
    static void Register();

    /// Copies block `block` after what the clipboard holds; false when it stopped early.
    bool CopyAtIndex(int block, bool asReset, bool announce);
    void PasteAtIndex(int firstBlock, bool announce);
    void Copy(bool asReset);
    void Paste();
    void PasteFirst();
    void PasteLast();

    void UpdateViewFromModel(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    bool mIsData = false;
    bool mCopyAsReset = false;
    bool mPasteInSelected = false;
    bool mNotEmpty = false;
    std::string mTransactionName;
    int GetCopiedCount() const { return mCopiedCount; }
    bool OwnsTransaction() const { return mOwnsTransaction; }

private:
    IUndoSystem* UndoSystem() const;
    int TargetItem();
    void CloseOwnTransaction();

    int mSelectorsCount;
    int mBlockSize;
    IPresetManager* mPresetManager;
    std::vector<uint32_t> mIds;
    std::vector<float> mValues;
    std::vector<std::vector<uint8_t>> mData;
    int mCopiedCount = 0;
    bool mOwnsTransaction = false;
    DeclarativeUI::IntSignal mCopySignal, mPasteSignal;
    DeclarativeUI::VoidSignal mCopySignalVoid, mPasteSignalVoid;
};

} // namespace Korvane::JuceKorvaneLib
