#include "actions/params/ExclusiveComboboxValue.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/ActionHelpers.h"
#include "widgets/choices/Combobox.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

ExclusiveComboboxValue::ExclusiveComboboxValue(const std::string& title, IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& ids)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(title)
{
}

ExclusiveComboboxValue::~ExclusiveComboboxValue()
{
    for (Combobox* combobox : mComboboxes)
        if (combobox != nullptr)
            combobox->RemoveListener(this);
}

std::unique_ptr<ExclusiveComboboxValue> ExclusiveComboboxValue::Create(const Node& node, const std::string& title,
                                                                       SShared& shared)
{
    const std::vector<uint32_t> ids = ActionParamIds(node, title, shared);
    auto action = std::make_unique<ExclusiveComboboxValue>(title, shared.mGenerator, ids);
    for (const uint32_t id : ids)
    {
        action->mChosen.emplace(id, -1);
        const int count = action->GetParamNbDiscreteValues(id);
        if (id == ids.front())
            action->mItemCount = count;
        else if (count != action->mItemCount)
            KORVANE_THROW("[ExclusiveComboboxValue] Not all the parameters have the same number of items");
    }
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string name(child->name(), child->name_size());
        if (name == "combobox")
        {
            const auto* titleAttribute = child->first_attribute("title");
            RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
            const std::string componentName = XMLUtils::AttributeText(titleAttribute);
            SmartComponent* component = shared.FindComponent(componentName);
            if (component == nullptr)
                KORVANE_THROW("The ExclusiveComboboxValue target component " + componentName + " has not been found.");
            if (auto* combobox = dynamic_cast<Combobox*>(component))
            {
                combobox->AddListener(action.get());
                action->mComboboxes.push_back(combobox);
            }
        }
        else if (name != "multiple_params")
            KORVANE_THROW("[ExclusiveComboboxValue] Unknown node " + name);
    }
    if (const auto* values = node.first_attribute("non-excl-values"))
    {
        const std::string text = XMLUtils::AttributeText(values);
        std::size_t start = 0;
        while (start <= text.size())
        {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            action->mNonExclusive.insert(std::atoi(text.substr(start, comma - start).c_str()));
            start = comma + 1;
        }
    }
    return action;
}

void ExclusiveComboboxValue::Register()
{
    ComponentFactory::AddAction("exclusive_combobox", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

void ExclusiveComboboxValue::UpdateViewFromModel(uint32_t paramId)
{
    IParameterController* controller = GetParamController(paramId);
    if (controller == nullptr)
        return;
    mChosen[paramId] = DiscreteValueToIndex(controller->GetValue(), mItemCount);
    // Disabled: every item some parameter holds, whoever moved last.
    std::set<int> held;
    for (const auto& [id, item] : mChosen)
        if (item >= 0 && mNonExclusive.count(item) == 0)
            held.insert(item);
    for (Combobox* combobox : mComboboxes)
    {
        if (combobox == nullptr)
            continue;
        for (int item = 0; item < mItemCount; ++item)
            combobox->SetItemDisabled(item, held.count(item) != 0);
    }
}

void ExclusiveComboboxValue::onSmartComponentDeleted(SmartComponent* component)
{
    for (Combobox*& combobox : mComboboxes)
        if (combobox == component)
            combobox = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
