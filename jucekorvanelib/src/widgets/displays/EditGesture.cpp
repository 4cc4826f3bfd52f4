#include "widgets/displays/EditGesture.h"

#include "DeclarativeUI/IViewControlled.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib::Displays
{

EditGesture::EditGesture(juce::Component& widget, DeclarativeUI::IViewControlled& view) : mWidget(widget), mView(view)
{
    mWidget.addComponentListener(this);
}

EditGesture::~EditGesture()
{
    End();
    mWidget.removeComponentListener(this);
}

void EditGesture::Begin(const std::vector<uint32_t>& paramIds)
{
    End();
    mParamIds.clear();
    for (const uint32_t id : paramIds)
        if (id != DeclarativeUI::IViewControlled::kNoParam && mView.GetParamIdxFromId(id) >= 0
            && std::find(mParamIds.begin(), mParamIds.end(), id) == mParamIds.end())
            mParamIds.push_back(id);
    for (const uint32_t id : mParamIds)
        if (auto* controller = mView.GetParamController(id))
            controller->BeginEdit();
    mOpen = true;
}

void EditGesture::End()
{
    if (!mOpen)
        return;
    mOpen = false;
    for (const uint32_t id : mParamIds)
        if (mView.GetParamIdxFromId(id) >= 0)
            if (auto* controller = mView.GetParamController(id))
                controller->EndEdit();
    mParamIds.clear();
}

} // namespace Korvane::JuceKorvaneLib::Displays
