#pragma once
// Walks the attributes of an XML node that bear one name.

#include <rapidxml.hpp>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace Korvane
{

/// The attributes of a node with a given name (every attribute when the name is empty), in
/// document order: for (rapidxml::xml_attribute<char>* a : XmlAttributeRange(node, "", 0)).
/// Keeps its own copy of the name; only reads the tree.
class XmlAttributeRange
{
public:
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Attribute*;
        using difference_type = std::ptrdiff_t;
        using pointer = Attribute**;
        using reference = Attribute*;

        Iterator(Attribute* attribute, const std::string* name) : mAttribute(attribute), mName(name) {}
        Attribute* operator*() const { return mAttribute; }
        Iterator& operator++()
        {
            mAttribute = XmlAttributeRange::NextMatch(mAttribute ? mAttribute->next_attribute() : nullptr, *mName);
            return *this;
        }
        bool operator==(const Iterator& other) const { return mAttribute == other.mAttribute; }
        bool operator!=(const Iterator& other) const { return mAttribute != other.mAttribute; }

    private:
        Attribute* mAttribute;
        const std::string* mName;
    };

    /// Positioned on the node's first attribute named `name` (first `length` characters; the
    /// first attribute of all when `length` is 0); empty when there is none or the node is null.
    XmlAttributeRange(const Node* node, const char* name, std::size_t length)
        : mName(name != nullptr ? std::string(name, length) : std::string()),
          mFirst(node != nullptr ? NextMatch(node->first_attribute(), mName) : nullptr)
    {
    }
    XmlAttributeRange(const Node* node, std::string_view name) : XmlAttributeRange(node, name.data(), name.size()) {}

    Iterator begin() const { return Iterator(mFirst, &mName); }
    Iterator end() const { return Iterator(nullptr, &mName); }
    bool empty() const { return mFirst == nullptr; }
    /// The first matching attribute, or null.
    Attribute* front() const { return mFirst; }

    /// `attribute` itself or the first following attribute with the name.
    static Attribute* NextMatch(Attribute* attribute, const std::string& name)
    {
        for (; attribute != nullptr; attribute = attribute->next_attribute())
            if (name.empty() || std::string_view(attribute->name(), attribute->name_size()) == name)
                return attribute;
        return nullptr;
    }

private:
    std::string mName;
    Attribute* mFirst;
};

} // namespace Korvane
