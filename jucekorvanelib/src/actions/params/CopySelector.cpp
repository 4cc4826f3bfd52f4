#include "actions/params/CopySelector.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystemGetter.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/ActionHelpers.h"
#include "widgets/buttons/CopyIcon.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

std::unique_ptr<CopySelector> CopySelector::Create(const Node& node, const std::string& title, SShared& shared)
{
    uint64_t count = 6;
    if (const auto* attribute = node.first_attribute("nb-components"))
    {
        const long long value = std::strtoll(XMLUtils::AttributeText(attribute).c_str(), nullptr, 10);
        count = value > 0 ? static_cast<uint64_t>(value) : 0;
    }
    const bool showOnCopy = XMLUtils::GetRawAttributeString("show-on-copy", &node, nullptr) == "1";
    auto selector = std::make_unique<CopySelector>(title, shared.mGenerator, ActionParamIds(node, title, shared), count,
                                                   showOnCopy, shared.mPresetManager);
    selector->mTransactionName = XMLUtils::GetRawAttributeString("transaction_name", &node, nullptr);
    const auto* copy = node.first_attribute("copy-text");
    const auto* copied = node.first_attribute("copied-text");
    const auto* paste = node.first_attribute("paste-text");
    if (copy != nullptr && copied != nullptr && paste != nullptr)
    {
        selector->mCopyText = XMLUtils::AttributeText(copy);
        selector->mCopiedText = XMLUtils::AttributeText(copied);
        selector->mPasteText = XMLUtils::AttributeText(paste);
    }
    for (const Node* child = node.first_node("component"); child != nullptr; child = child->next_sibling("component"))
    {
        const auto* name = child->first_attribute("name");
        RequireAttribute(name, KORVANE_FILE, __LINE__, "name");
        const std::string componentName = XMLUtils::AttributeText(name);
        SmartComponent* component = shared.FindComponent(componentName);
        if (component == nullptr)
            KORVANE_THROW("[Copy Selector] Component " + componentName + " does not exist.");
        auto* icon = dynamic_cast<CopyIcon*>(component);
        if (icon == nullptr)
            KORVANE_THROW("[Copy Selector] Component " + componentName + " is not an CopyIcon.");
        selector->mIcons.push_back(icon);
        icon->AddListener(selector.get());
        icon->SetText(selector->mCopyText);
    }
    if (const auto* reset = node.first_attribute("reset-to-first-index"))
        selector->mResetToFirstIndex = XmlTools::GetBoolAttribute(reset, XMLUtils::NodeName(node), shared.mNumericConstants);
    return selector;
}

void CopySelector::Register()
{
    ComponentFactory::AddAction("copyselector", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

CopySelector::CopySelector(const std::string& title, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, uint64_t nbComponents, bool showOnCopy,
                           IPresetManager* presetManager)
    : ISmartComponentListener(title), IViewControlled(generator, paramIds, nullptr), mParamIds(paramIds),
      mNbComponents(nbComponents), mPasteTargets(static_cast<std::size_t>(std::min<uint64_t>(nbComponents, 1u << 16)),
                                                  false),
      mShowOnCopy(showOnCopy), mPresetManager(presetManager)
{
    RegisterSlot<void()>("PasteDone", e_void_void, [this] { PasteDone(); });
    RegisterSignal("TrigCopy", e_void_void, &mTrigCopy);
    RegisterSignal("TrigPaste", e_void_void, &mTrigPaste);
}

CopySelector::~CopySelector()
{
    ReleaseLifeToken();
    for (CopyIcon* icon : mIcons)
        icon->RemoveListener(this);
}

bool CopySelector::IsPasteTarget(uint64_t k) const
{
    return k >= 1 && k <= mPasteTargets.size() && mPasteTargets[static_cast<std::size_t>(k - 1)];
}

std::string CopySelector::TransactionNameFor(uint64_t k) const
{
    if (mTransactionName.empty())
        return mListenerName;
    std::string name = mTransactionName;
    const std::size_t at = name.find('@');
    if (at != std::string::npos)
        name.replace(at, 1, std::to_string(k));
    return name;
}

IUndoSystem* CopySelector::UndoSystem() const
{
    if (mGenerator == nullptr || mPresetManager == nullptr)
        return nullptr;
    IUndoSystemGetter* getter = mPresetManager->GetUndoSystemGetter();
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

void CopySelector::SetParamAt(std::size_t position, float value)
{
    // The list is expected to hold 1 + 2N ids; a shorter one leaves the missing flags unwritten.
    if (position < mParamIds.size())
        SetParamValue(mParamIds[position], true, value);
}

void CopySelector::SelectIndex(uint64_t k)
{
    if (!mParamIds.empty())
    {
        const int items = GetParamNbDiscreteValues(mParamIds.front());
        SetParamAt(0, items > 1 ? static_cast<float>(k) / static_cast<float>(items - 1) : 0.0f);
    }
    mCurrentIndex = k;
    const bool targetChosen = mState == kCopying && IsPasteTarget(k);
    for (uint64_t i = 1; i <= mIcons.size(); ++i)
    {
        const bool on = targetChosen ? IsPasteTarget(i) : i == k;
        SetParamAt(static_cast<std::size_t>(i), on ? 1.0f : 0.0f);
    }
}

void CopySelector::RefreshIcons()
{
    for (std::size_t i = 0; i < mIcons.size(); ++i)
    {
        CopyIcon* icon = mIcons[i];
        if (mState == kIdle)
        {
            icon->SetCopyPasteMode(0);
            icon->SetText(mCopyText);
        }
        else
        {
            icon->SetCopyPasteMode(1);
            icon->SetText(i + 1 == mCurrentIndex ? mCopiedText : mPasteText);
        }
        icon->repaint();
    }
}

void CopySelector::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    const auto found = std::find(mIcons.begin(), mIcons.end(), component);
    if (found == mIcons.end())
        return;
    const uint64_t k = static_cast<uint64_t>(found - mIcons.begin()) + 1;
    SelectIndex(k);
    if (mState == kIdle)
    {
        mTrigCopy();
        mState = kCopying;
        if (mShowOnCopy)
            for (CopyIcon* icon : mIcons)
                icon->setVisible(true);
        (*found)->StartPulse();
        RefreshIcons();
        return;
    }
    IUndoSystem* undo = UndoSystem();
    if (undo == nullptr || mUndoTransactionOpened || undo->IsTransactionOpen())
        mUndoTransactionOpened = false;
    else
    {
        mUndoTransactionOpened = true;
        undo->BeginTransaction(TransactionNameFor(k), true);
    }
    mTrigPaste();
}

void CopySelector::PasteDone()
{
    if (IUndoSystem* undo = UndoSystem(); undo != nullptr && mUndoTransactionOpened)
    {
        undo->EndTransaction(false);
        mUndoTransactionOpened = false;
    }
    const uint64_t k = mCurrentIndex;
    const bool targetChosen = IsPasteTarget(k);
    for (std::size_t i = 0; i < mIcons.size(); ++i)
    {
        CopyIcon* icon = mIcons[i];
        const bool pulses = targetChosen ? IsPasteTarget(i + 1) : i + 1 == k;
        if (pulses)
            icon->StartPulse();
        else if (mShowOnCopy && icon->GetStatus() != 3)
            icon->setVisible(false);
    }
    mState = kIdle;
    if (mResetToFirstIndex)
        SelectIndex(0);
    RefreshIcons();
}

void CopySelector::UpdateViewFromModel(uint32_t paramId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (found == mParamIds.end())
        return;
    const auto position = static_cast<uint64_t>(found - mParamIds.begin());
    if (position >= mNbComponents + 1 && position <= 2 * mNbComponents && position - mNbComponents - 1 < mPasteTargets.size())
        mPasteTargets[static_cast<std::size_t>(position - mNbComponents - 1)] = GetParamController(paramId)->GetValue() > 0.0f;
}

void CopySelector::onSmartComponentDeleted(SmartComponent*)
{
    // The window is going: the other icons detach themselves.
    mIcons.clear();
}

} // namespace Korvane::JuceKorvaneLib
