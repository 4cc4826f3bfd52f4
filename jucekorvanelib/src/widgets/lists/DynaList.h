#pragma once
// The dynamic list of the text, choice and button widgets: a flex container that holds a
// variable number of copies ("elements") of one template child of the layout.

#include "DeclarativeUI/SmartComponent.h"
#include "actions/layout/Flex.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The attributes of a "dynalist" element.
struct DynaListAttributes
{
    /// One signal-to-slot connection made again inside every element (template names).
    struct Connection
    {
        std::string source;
        std::string signal;
        std::string destination;
        std::string slot;
    };
    static constexpr int kVertical = 0;
    static constexpr int kGrid = 1;

    int mDisplay = kVertical;
    /// Spacing in pixels before zoom.
    int mPadding = 0;
    std::string mTemplateName = "template_comp";
    uint64_t mInitialCount = 0;
    std::vector<Connection> mConnectionRecords;
};

/// A list whose elements are copies of its template subtree, each name prefixed with the
/// element's index, laid out as a vertical flex column or as a grid filled row by row; the list
/// fits its own height to them. Slots "Resize" (count), "EmplaceBack" and "DeleteBack".
/// Message thread only.
class DynaList : public DeclarativeUI::Flex, public DynaListAttributes
{
public:
    explicit DynaList(const std::string& name);
    ~DynaList() override;

    /// The "dynalist" element: its attributes read; a vertical list lays its elements out as a
    /// full-width column (space around, stretched).
    static std::unique_ptr<DynaList> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                            DeclarativeUI::SShared& shared);
    /// "template-comp" (required), "padding", "initial-nb-elem", "display" (node, then its
    /// predefined style) and the "connect" elements of the first "signals" child (after the
    /// pre-processor). Throws CException on a bad or missing attribute.
    static DynaListAttributes GetDynaListAttributes(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);

    /// Finds and hides the template, then creates the initial elements. Throws CException when
    /// the list has no direct child of the template's name.
    void UpdateAfterChildrenLoading() override;
    /// Places the elements and fits the list's height.
    void UpdateLayout() override;
    bool RegisterSlotImpl(const std::string& name) override;
    void onSmartComponentResized(SmartComponent* component) override;

    /// Adds or removes elements at the end until there are `count`.
    void Resize(uint64_t count);
    /// Appends a copy of the template (null without a template) with the layout's connections
    /// made inside it; a connection naming no component of the copy throws CException (the
    /// element stays).
    DeclarativeUI::SmartComponent* EmplaceBack();
    DeclarativeUI::SmartComponent* AppendElement() { return EmplaceBack(); }
    /// Removes the last element, if any, and places the rest.
    void DeleteBack();
    /// Places the elements from index `first` on and fits the list's height.
    void UpdateElements(std::size_t first);
    std::size_t GetElementCount() const { return mElements.size(); }
    const std::vector<DeclarativeUI::SmartComponent*>& GetElements() const { return mElements; }

    /// Rebuilds a component subtree from the live template subtree, kind by kind (buttons,
    /// shadow wrappers, progress bars, spinners, mouse groups, flex containers, then the list's
    /// CreateCustomClone, else a plain component), with the prefix in every name, the template's
    /// bounds, attributes and extra drawables. Every copied child is loaded
    /// (UpdateAfterChildrenLoading) and given the list's render context; a copied flex container
    /// is told that the GUI is loaded once its children are in; the top copy's loading is left
    /// to the caller. Exceptions propagate and the partial copy is destroyed.
    static std::unique_ptr<DeclarativeUI::SmartComponent> CloneComponent(DynaList* list,
                                                                         DeclarativeUI::SmartComponent* templateComponent,
                                                                         const std::string& prefix);

    /// The copy of a template kind that only the list knows, or null.
    virtual std::unique_ptr<DeclarativeUI::SmartComponent> CreateCustomClone(
        DeclarativeUI::SmartComponent& templateComponent, const std::string& cloneName);

private:
    void RemoveLast();
    DeclarativeUI::SmartComponent* FindTemplate();

    bool mLayingOut = false;
    std::vector<DeclarativeUI::SmartComponent*> mElements;
    DeclarativeUI::SmartComponent* mTemplate = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
