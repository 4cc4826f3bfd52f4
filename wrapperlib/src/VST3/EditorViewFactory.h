#pragma once
// The hook through which the editor supplies the plug-in's editor view to the controller.

#include <functional>

namespace Steinberg
{
class IPlugView;
}

namespace Korvane::WrapperLib
{
class BaseController;

/// Makes the editor view of a controller (`name` is the host's view type); null when it cannot.
/// The view returned carries one reference, which the host takes over.
using EditorViewFactory = std::function<Steinberg::IPlugView*(BaseController& controller, const char* name)>;

/// Installs the factory that `createView` uses (an empty function removes it). Message thread,
/// before any host asks for a view.
void SetEditorViewFactory(EditorViewFactory factory);
/// The installed factory; empty when the editor is not linked in.
const EditorViewFactory& GetEditorViewFactory();
} // namespace Korvane::WrapperLib
