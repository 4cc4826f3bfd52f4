#include "dialogs/ProgressBarPopup.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/indicators/ProgressBar.h"

#include <CException.h>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ComponentCreation;
using DeclarativeUI::ComponentFactory;
using DeclarativeUI::SmartComponent;

ProgressBarPopup::ProgressBarPopup(const std::string& name) : MessagePopupBase(name, kInitialFlags) {}

ProgressBarPopup::~ProgressBarPopup() = default;

std::unique_ptr<ProgressBarPopup> ProgressBarPopup::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder)
{
    auto popup = std::make_unique<ProgressBarPopup>(name);
    popup->ReadAttributes(node, name, shared, builder);
    return popup;
}

void ProgressBarPopup::Register()
{
    ComponentFactory::AddComponent("progressbar-popup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, &c.builder);
    });
}

void ProgressBarPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitFromChildren();
    mProgressBar = dynamic_cast<IStatusBar*>(GetChildComponent(GetComponentName() + " ProgressBar", true));
    if (mProgressBar == nullptr)
        KORVANE_THROW("Missing mandatory ProgressBar in ProgressBarPopup");
    SetButton(0, "Cancel", [this] { return Cancel(); }, true, false);
}

void ProgressBarPopup::Open()
{
    if (!isVisible())
        mCancelled = false;
    MessagePopupBase::Open();
}

bool ProgressBarPopup::Cancel()
{
    mCancelled = true;
    // The owner's function may set another one: run a copy.
    if (const std::function<void()> callback = mCancelCallback)
        callback();
    Close();
    return true;
}

} // namespace Korvane::JuceKorvaneLib
