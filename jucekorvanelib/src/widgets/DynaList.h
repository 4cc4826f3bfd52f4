#pragma once
// The dynamic list of the text, choice and button widgets: it grows by copying its template
// component tree, its "template_comp" child, once per new element.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// A list whose elements are copies of its template subtree, each name prefixed with the
/// element's index. Message thread only.
class DynaList : public DeclarativeUI::SmartComponent
{
public:
    explicit DynaList(const std::string& name);

    /// The "dynalist" element: a list named `name`; its "template_comp" child is built by the
    /// builder like any other child.
    static std::unique_ptr<DynaList> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                            DeclarativeUI::SShared& shared);

    /// Copies the "template_comp" child with the number of elements as prefix and adds the copy
    /// to the list; null when the list has no template.
    DeclarativeUI::SmartComponent* AppendElement();
    std::size_t GetElementCount() const { return mElements.size(); }

    /// Rebuilds a component subtree from the live template subtree, kind by kind (buttons,
    /// shadow wrappers, progress bars, spinners, mouse groups, flex containers, then the list's
    /// clone hook, else a plain component), with the prefix in every name, the template's
    /// bounds, attributes and extra drawables. Every copied child is loaded
    /// (UpdateAfterChildrenLoading) and given the list's render context; a copied flex container
    /// is told that the GUI is loaded once its children are in; the top copy's loading is left
    /// to the caller. Exceptions propagate and the partial copy is destroyed.
    static std::unique_ptr<DeclarativeUI::SmartComponent> CloneTemplate(DynaList* list,
                                                                        DeclarativeUI::SmartComponent* templateComponent,
                                                                        const std::string& prefix);

    /// The copy of a template kind that only the list knows, or null.
    virtual std::unique_ptr<DeclarativeUI::SmartComponent> CloneHook(DeclarativeUI::SmartComponent& templateComponent,
                                                                      const std::string& cloneName);

private:
    std::vector<DeclarativeUI::SmartComponent*> mElements;
};

} // namespace Korvane::JuceKorvaneLib
