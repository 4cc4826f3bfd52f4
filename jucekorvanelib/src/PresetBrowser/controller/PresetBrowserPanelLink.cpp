// PresetBrowserController: the browser panel and the preset toolbar as the model sees them. The
// panel registers itself, its filter lists are attached to the filter controllers and its buttons
// become the views of the browse tree; when the panel goes, nothing keeps a pointer into it.
// Message thread.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include <CException.h>

#include <cmath>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Attaches a list of the panel to its controller (nothing for a list the panel lacks).
void AttachFilterList(SmartFilledController& controller, ISmartFilledView* view)
{
    if (view == nullptr)
        return;
    view->mController = &controller;
    controller.AddView(view);
}
} // namespace

void PresetBrowserController::setBrowserComponent(IPresetBrowserView* view)
{
    if (view == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    using namespace BrowserPanelNames;
    ISmartFilledView* listPacks = view->FindFilterList(kListPacksFilter);
    ISmartFilledView* gridPacks = view->FindFilterList(kGridPacksFilter);
    if (listPacks == nullptr && gridPacks == nullptr)
        KORVANE_THROW("SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not found");
    ISmartFilledView* listTypes = view->FindFilterList(kListTypesFilter);
    ISmartFilledView* gridTypes = view->FindFilterList(kGridTypesFilter);
    if (listTypes == nullptr && gridTypes == nullptr)
        KORVANE_THROW("SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not found");
    mBrowserView = view;

    AttachFilterList(mPacksController, listPacks);
    AttachFilterList(mPacksController, gridPacks);
    AttachFilterList(mTypesController, listTypes);
    AttachFilterList(mTypesController, gridTypes);
    AttachFilterList(mSubtypesController, view->FindFilterList(kListSubtypesFilter));
    AttachFilterList(mDesignersController, view->FindFilterList(kListDesignersFilter));
    AttachFilterList(mDesignersController, view->FindFilterList(kGridDesignersFilter));
    AttachFilterList(mArtistsController, view->FindFilterList(kListArtistsFilter));
    AttachFilterList(mPacksController2, view->FindFilterList(kBankListFilter));
    for (const char* type : kCharacteristicTypes)
        if (ISmartFilledView* list = view->FindFilterList(std::string("List ") + type + " Filter"))
        {
            list->mController = &mCharacteristicsController;
            mCharacteristicsController.AddTypeView(type, list);
        }
    if (ISmartFilledView* secondary = view->FindFilterList(kSecondaryPacksFilter))
    {
        secondary->mController = &mPacksController;
        mPacksController.SetSecondaryView(secondary);
    }
    if (ISmartFilledView* variations = view->FindFilterList(kListVariationsFilter))
    {
        variations->mController = &mVariationsController;
        mVariationsController.mSecondaryView = variations;
        variations->FillWithSharedNames(mVariationsController.mItems.Snapshot(), false, true);
    }
    BindTreeButtons();
}

void PresetBrowserController::BindTreeButtons()
{
    using namespace BrowserPanelNames;
    const auto button = [this](const char* name) {
        return mBrowserView != nullptr ? mBrowserView->FindPanelButton(name) : nullptr;
    };
    for (const auto& node : mRootVisitable.mChildren)
    {
        switch (node->mKind)
        {
        case 0:
            node->mView = button(kVariationsFilterButton);
            break;
        case 1:
            node->mView = button(kTypesFilterButton);
            // The subtype level shows through the types button too.
            for (const auto& child : node->mChildren)
                if (child->mKind == 2)
                    child->mView = node->mView;
            break;
        case 3:
            node->mView = button(kPacksFilterButton);
            break;
        case 5:
            for (const auto& child : node->mChildren)
                if (child->mKind == 6)
                    child->mView = button(kLikedSoundsButton);
            break;
        default:
            break;
        }
    }
}

void PresetBrowserController::SetViewActive(bool active)
{
    mViewActive = active;
    if (active)
    {
        CompleteInitialization();
        return;
    }
    mBrowserView = nullptr;
    BindTreeButtons();
    for (SmartFilledController* controller :
         std::initializer_list<SmartFilledController*> {&mPacksController, &mTypesController, &mSubtypesController,
                                                         &mCharacteristicsController, &mVariationsController,
                                                         &mArtistsController, &mDesignersController,
                                                         &mPacksController2})
        controller->ClearViews();
}

void PresetBrowserController::RestoreResultListHeader()
{
    if (mBrowserView == nullptr || !mHooks.mGetBrowserPreference)
        return;
    IPresetBrowserView& view = *mBrowserView;
    float value = 0.0f;
    if (mHooks.mGetBrowserPreference("Pref_presetbrowserresultlist_column2_type", value) &&
        view.GetResultColumnCount() > 2)
    {
        const auto types = static_cast<int32_t>(view.GetColumn2TypeNames().size());
        // A stored index the header does not offer (or no number at all) falls back to the first.
        const int32_t index = std::isfinite(value) && value >= 0.0f && value < static_cast<float>(types)
                                  ? static_cast<int32_t>(value)
                                  : 0;
        view.SetColumn2Type(index);
    }
    if (mHooks.mGetBrowserPreference("Pref_presetbrowserresultlist_favorites", value))
        view.SetFavoritesToggle(value > 0.0f);
    // The featured toggle is set in every case: off when nothing was stored.
    if (!mHooks.mGetBrowserPreference("Pref_presetbrowserresultlist_featured", value))
        value = 0.0f;
    view.SetFeaturedToggle(value > 0.0f);
}

void PresetBrowserController::ReapplyFilterListsExpansion()
{
    for (SmartFilledController* controller :
         std::initializer_list<SmartFilledController*> {&mPacksController, &mTypesController, &mSubtypesController,
                                                         &mCharacteristicsController, &mVariationsController,
                                                         &mArtistsController, &mDesignersController,
                                                         &mPacksController2})
        controller->SetExpanded(controller->mExpanded);
}

} // namespace Korvane::JuceKorvaneLib
