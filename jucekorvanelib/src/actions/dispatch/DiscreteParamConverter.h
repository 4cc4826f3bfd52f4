#pragma once
// A discrete converter driven by the current item of a discrete parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "actions/dispatch/DiscreteSignalConverter.h"

namespace Korvane::JuceKorvaneLib
{

/// Emits the value of the parameter's current item whenever the parameter changes (unless
/// "signal_on_param_changed" is false) and once the whole GUI is loaded; its slots set the
/// parameter to an item. Message thread only.
class DiscreteParamConverter : public DeclarativeUI::IViewControlled, public DiscreteSignalConverter
{
public:
    DiscreteParamConverter(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                           uint32_t paramId, EType type, std::vector<SChildInfo> children);
    ~DiscreteParamConverter() override;

    /// "discrete_param_converter": the parameter attributes of the element, "type", the children
    /// (one per item of the parameter; made from the item list when none are given for the
    /// types string and int) and "signal_on_param_changed".
    static std::unique_ptr<DiscreteParamConverter> Create(const Node& node, const std::string& title,
                                                          DeclarativeUI::SShared& shared);

    /// The parameter's current item: the whole part of value x items, within 0 .. items - 1.
    int GetCurrentItem();
    /// Sets the parameter to item `index` (nothing outside 0 .. items - 1), with notification.
    void SetParamItem(int index);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onAllGUILoaded() override;
    bool SignalsOnParamChange() const { return mSignalOnParamChanged; }

private:
    void RegisterParamSlots();

    uint32_t mParamId;
    bool mSignalOnParamChanged = true;
};

} // namespace Korvane::JuceKorvaneLib
