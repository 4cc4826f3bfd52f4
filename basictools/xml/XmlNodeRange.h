#pragma once
// Walks the child elements of an XML node that bear one name.

#include <rapidxml.hpp>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace Korvane
{

/// The child elements of a node with a given name (every child element when the name is
/// empty), in document order: for (rapidxml::xml_node<char>* child : XmlNodeRange(node, "key", 3)).
/// Keeps its own copy of the name; only reads the tree.
class XmlNodeRange
{
public:
    using Node = rapidxml::xml_node<char>;

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node*;
        using difference_type = std::ptrdiff_t;
        using pointer = Node**;
        using reference = Node*;

        Iterator(Node* node, const std::string* name) : mNode(node), mName(name) {}
        Node* operator*() const { return mNode; }
        Iterator& operator++()
        {
            mNode = XmlNodeRange::NextMatch(mNode ? mNode->next_sibling() : nullptr, *mName);
            return *this;
        }
        bool operator==(const Iterator& other) const { return mNode == other.mNode; }
        bool operator!=(const Iterator& other) const { return mNode != other.mNode; }

    private:
        Node* mNode;
        const std::string* mName;
    };

    /// Positioned on the node's first child element named `name` (first `length` characters;
    /// any child element when `length` is 0); empty when there is none or the node is null.
    XmlNodeRange(const Node* node, const char* name, std::size_t length)
        : mName(name != nullptr ? std::string(name, length) : std::string()),
          mFirst(node != nullptr ? NextMatch(node->first_node(), mName) : nullptr)
    {
    }
    XmlNodeRange(const Node* node, std::string_view name) : XmlNodeRange(node, name.data(), name.size()) {}

    Iterator begin() const { return Iterator(mFirst, &mName); }
    Iterator end() const { return Iterator(nullptr, &mName); }
    bool empty() const { return mFirst == nullptr; }
    /// The first matching element, or null.
    Node* front() const { return mFirst; }

    /// `node` itself or its first following sibling that is an element with the name.
    static Node* NextMatch(Node* node, const std::string& name)
    {
        for (; node != nullptr; node = node->next_sibling())
            if (node->type() == rapidxml::node_element &&
                (name.empty() || std::string_view(node->name(), node->name_size()) == name))
                return node;
        return nullptr;
    }

private:
    std::string mName;
    Node* mFirst;
};

} // namespace Korvane
