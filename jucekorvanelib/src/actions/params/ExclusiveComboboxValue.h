#pragma once
// The "exclusive_combobox" action: an item one parameter of a group holds is greyed out in the
// drop-downs of the group's combo boxes.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{
class Combobox;

/// Parameters with the same item list; every item some parameter holds is disabled in every
/// combo box of the group, except the non-exclusive items ("non-excl-values"). The disabled set
/// is recomputed from all parameters, so an item stays disabled while any parameter holds it.
/// Parameter values are never changed. Message thread.
class ExclusiveComboboxValue : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;

    ExclusiveComboboxValue(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids);
    ~ExclusiveComboboxValue() override;
    static std::unique_ptr<ExclusiveComboboxValue> Create(const Node& node, const std::string& title,
                                                          DeclarativeUI::SShared& shared);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const std::map<uint32_t, int>& GetChosenItems() const { return mChosen; }

private:
    std::map<uint32_t, int> mChosen;
    std::vector<Combobox*> mComboboxes;
    std::set<int> mNonExclusive;
    int mItemCount = 0;
};

} // namespace Korvane::JuceKorvaneLib
