#include "actions/params/ParamCopier.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystemGetter.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/ActionHelpers.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
bool CopierFlag(const rapidxml::xml_node<char>& node, const char* name)
{
    return std::atoi(XMLUtils::GetRawAttributeString(name, &node, nullptr).c_str()) == 1;
}
} // namespace

ParamCopier::ParamCopier(const std::string& title, IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& ids, int selectors, int blockSize, IPresetManager* presetManager)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(title), mSelectorsCount(selectors),
      mBlockSize(blockSize), mPresetManager(presetManager), mIds(ids)
{
    RegisterSignal("CopySignal", e_void_int, &mCopySignal);
    RegisterSignal("PasteSignal", e_void_int, &mPasteSignal);
    RegisterSignal("CopySignalVoid", e_void_void, &mCopySignalVoid);
    RegisterSignal("PasteSignalVoid", e_void_void, &mPasteSignalVoid);
    RegisterSlot<void()>("Copy", e_void_void, [this] { Copy(mCopyAsReset); });
    RegisterSlot<void()>("CopyAsReset", e_void_void, [this] { Copy(true); });
    RegisterSlot<void()>("Paste", e_void_void, [this] { Paste(); });
    RegisterSlot<void()>("PasteFirst", e_void_void, [this] { PasteFirst(); });
    RegisterSlot<void()>("PasteLast", e_void_void, [this] { PasteLast(); });
    RegisterSlot<void(int)>("CopyAtIndex", e_void_int, [this](int k) {
        mCopiedCount = 0;
        CopyAtIndex(k, mCopyAsReset, true);
    });
    RegisterSlot<void(int)>("CopyAtIndexAsReset", e_void_int, [this](int k) {
        mCopiedCount = 0;
        CopyAtIndex(k, true, true);
    });
    RegisterSlot<void(int)>("PasteAtIndex", e_void_int, [this](int k) { PasteAtIndex(k, true); });
    const auto size = static_cast<std::size_t>(std::max(0, blockSize) * std::max(0, selectors));
    mValues.assign(size, 0.0f);
    mData.assign(size, {});
}

ParamCopier::~ParamCopier()
{
    CloseOwnTransaction();
}

std::unique_ptr<ParamCopier> ParamCopier::Create(const Node& node, const std::string& title, SShared& shared)
{
    const std::vector<uint32_t> given = ActionParamIds(node, title, shared);
    const int selectors = std::atoi(XMLUtils::GetRawAttributeString("selectors_count", &node, nullptr).c_str());
    const int jump = std::atoi(XMLUtils::GetRawAttributeString("jump", &node, nullptr).c_str());
    if (selectors < 0 || given.size() != static_cast<std::size_t>(selectors) + 3)
        KORVANE_THROW("[ParamCopier] invalid number of parameters :" + std::to_string(given.size()));
    const uint32_t first = given[static_cast<std::size_t>(selectors)];
    const uint32_t last = given[static_cast<std::size_t>(selectors) + 1];
    if (last < first || last - first > 4096)
        KORVANE_THROW("[ParamCopier] the last parameter of a block must follow its first: " + std::to_string(first)
                      + " .. " + std::to_string(last));
    const int blockSize = static_cast<int>(last - first) + 1;
    std::vector<uint32_t> ids(given.begin(), given.begin() + selectors);
    for (int k = 0; k < selectors; ++k)
        for (int j = 0; j < blockSize; ++j)
            ids.push_back(first + static_cast<uint32_t>(k * (blockSize + jump) + j));
    ids.push_back(given.back());
    auto copier = std::make_unique<ParamCopier>(title, shared.mGenerator, ids, selectors, blockSize, shared.mPresetManager);
    copier->mIsData = CopierFlag(node, "is_data");
    copier->mCopyAsReset = CopierFlag(node, "reset");
    copier->mPasteInSelected = CopierFlag(node, "paste-in-selected");
    copier->mNotEmpty = CopierFlag(node, "not-empty");
    copier->mTransactionName = XMLUtils::GetRawAttributeString("transaction_name", &node, nullptr);
    return copier;
}

void ParamCopier::Register()
{
    ComponentFactory::AddAction("param_copier", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

IUndoSystem* ParamCopier::UndoSystem() const
{
    if (mGenerator == nullptr || mPresetManager == nullptr)
        return nullptr;
    IUndoSystemGetter* getter = mPresetManager->GetUndoSystemGetter();
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

bool ParamCopier::CopyAtIndex(int block, bool asReset, bool announce)
{
    for (int j = 0; j < mBlockSize; ++j)
    {
        const uint32_t id = GetParamIdFromIdx(mSelectorsCount + block * mBlockSize + j);
        IParameterController* controller = GetParamController(id);
        if (controller == nullptr || static_cast<std::size_t>(mCopiedCount) >= mValues.size())
            return false;
        const auto slot = static_cast<std::size_t>(mCopiedCount);
        if (mIsData)
        {
            if (!controller->IsDataParameter())
                return false;
            const auto [data, size] = controller->GetData();
            if (size > kMaxCopiedData)
            {
                KLOG("parameters", kLogError, "[Param Copier] : param data is bigger than max allowed : ", size);
                return false;
            }
            const auto* bytes = static_cast<const uint8_t*>(data);
            mData[slot].assign(bytes, bytes + (bytes != nullptr ? size : 0));
        }
        else
        {
            if (controller->IsDataParameter())
                return false;
            mValues[slot] = asReset && controller->IsResettable() ? controller->GetDefaultValue() : controller->GetValue();
        }
        ++mCopiedCount;
    }
    mCopySignal(block);
    if (announce)
        mCopySignalVoid();
    return true;
}

void ParamCopier::PasteAtIndex(int firstBlock, bool announce)
{
    // Nothing complete in the clipboard: a paste would write zeros.
    if (mSelectorsCount > 0 && mCopiedCount >= mBlockSize)
    {
        const int stored = mCopiedCount / mBlockSize;
        for (int i = 0; i < mSelectorsCount; ++i)
        {
            int source = 0;
            if (mPasteInSelected)
            {
                IParameterController* selector = GetParamController(GetParamIdFromIdx(i));
                if (selector == nullptr || selector->GetValue() == 0.0f)
                    continue;
            }
            else
            {
                if (i < firstBlock)
                    continue;
                if (i >= firstBlock + stored)
                    break;
                source = i - firstBlock;
            }
            for (int j = 0; j < mBlockSize; ++j)
            {
                const auto entry = static_cast<std::size_t>(j + mBlockSize * source);
                const uint32_t id = GetParamIdFromIdx(mSelectorsCount + i * mBlockSize + j);
                if (mIsData)
                    SetParamData(id, mData[entry].data(), mData[entry].size(), true);
                else
                    SetParamValue(id, true, mValues[entry]);
            }
            mPasteSignal(i);
        }
    }
    if (announce)
        mPasteSignalVoid();
}

void ParamCopier::Copy(bool asReset)
{
    mCopiedCount = 0;
    for (int k = 0; k < mSelectorsCount; ++k)
    {
        IParameterController* selector = GetParamController(GetParamIdFromIdx(k));
        if (selector != nullptr && selector->GetValue() == 1.0f)
            CopyAtIndex(k, asReset, false);
    }
    mCopySignalVoid();
}

int ParamCopier::TargetItem()
{
    IParameterController* target = GetParamController(mIds.back());
    return target != nullptr ? target->GetDiscreteIndex() : 0;
}

void ParamCopier::Paste()
{
    if (mCopiedCount < mBlockSize)
        return;
    PasteAtIndex(TargetItem() + (mNotEmpty ? 0 : -1), false);
    mPasteSignalVoid();
}

void ParamCopier::CloseOwnTransaction()
{
    if (!mOwnsTransaction)
        return;
    mOwnsTransaction = false;
    if (IUndoSystem* undo = UndoSystem(); undo != nullptr && undo->IsTransactionOpen())
        undo->EndTransaction(false);
}

void ParamCopier::PasteFirst()
{
    // A gesture whose "PasteLast" never came ends here, not never.
    CloseOwnTransaction();
    if (IUndoSystem* undo = UndoSystem(); undo != nullptr && !undo->IsTransactionOpen())
    {
        std::string name = mTransactionName.empty() ? mListenerName : mTransactionName;
        if (const std::size_t at = name.find('@'); !mTransactionName.empty() && at != std::string::npos)
            name.replace(at, 1, std::to_string(TargetItem() + (mNotEmpty ? 1 : 0)));
        undo->BeginTransaction(name, true);
        mOwnsTransaction = true;
    }
    Paste();
}

void ParamCopier::PasteLast()
{
    Paste();
    CloseOwnTransaction();
}

} // namespace Korvane::JuceKorvaneLib
