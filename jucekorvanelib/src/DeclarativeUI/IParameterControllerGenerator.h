#pragma once
// The factory of parameter controllers (the layout builder).

#include "DeclarativeUI/IParameterController.h"

#include <cstdint>
#include <memory>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class IViewControlled;
class IValueStreamSource;
class SmartComponent;

/// Makes and re-targets the controllers of widgets.
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;
    /// A new controller listening to the parameter, reporting to `view`.
    virtual std::unique_ptr<IParameterController> CreateParamController(uint32_t paramId, SmartComponent* component,
                                                                        IViewControlled* view) = 0;
    /// Points the controller at another parameter; 0xFFFFFFFF detaches it. Null is ignored.
    virtual void RetargetParamController(IParameterController* controller, uint32_t paramId) = 0;
    /// The engine value streams behind the stream parameters; null when the GUI has none.
    virtual IValueStreamSource* GetValueStreams() { return nullptr; }
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
