#include "VST3/EditorViewFactory.h"

namespace Korvane::WrapperLib
{
namespace
{
EditorViewFactory& Factory()
{
    static EditorViewFactory factory;
    return factory;
}
} // namespace

void SetEditorViewFactory(EditorViewFactory factory)
{
    Factory() = std::move(factory);
}

const EditorViewFactory& GetEditorViewFactory()
{
    return Factory();
}
} // namespace Korvane::WrapperLib
