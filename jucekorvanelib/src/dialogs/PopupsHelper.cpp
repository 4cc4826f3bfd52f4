#include "dialogs/PopupsHelper.h"

#include "dialogs/MessagePopup.h"
#include "dialogs/ProgressBarPopup.h"
#include "dialogs/TextInputPopup.h"

#include <CLog.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
template <typename Popup>
Popup* FindPopupNamed(SmartComponent* root, const std::string& name)
{
    return root != nullptr ? dynamic_cast<Popup*>(root->GetChildComponent(name, true)) : nullptr;
}
} // namespace

void PopupsHelper::FindPopups(SmartComponent* root)
{
    mMessagePopup = FindPopupNamed<MessagePopup>(root, "MessagePopup");
    if (mMessagePopup == nullptr)
        KLOG("gui", kLogError, "Mandatory component ", "MessagePopup", " not found");
    mTextInputPopup = FindPopupNamed<TextInputPopup>(root, "TextInputPopup");
    if (mTextInputPopup == nullptr)
        KLOG("gui", kLogError, "Mandatory component ", "TextInputPopup", " not found");
    mProgressBarPopup = FindPopupNamed<ProgressBarPopup>(root, mProgressBarPopupPrefix + "ProgressBarPopup");
    if (mProgressBarPopup == nullptr)
        KLOG("gui", kLogError, "Mandatory component ProgressBarPopup not found.");
}

void PopupsHelper::OpenMessagePopup(const std::string& title, const std::string& message, bool wait)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    if (wait)
        mMessagePopup->SetButton(0, "Please wait", [] { return true; }, false, true);
    else
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    // A notice with only "Ok" asks nothing: Escape closes it as "Ok" does. While waiting, only
    // the owner closes it.
    mMessagePopup->SetFlag(ATopLevelComponent::kCloseOnEscape, !wait);
    mMessagePopup->Open();
}

} // namespace Korvane::JuceKorvaneLib
