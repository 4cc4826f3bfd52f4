#pragma once
// The parsed layout documents whose nodes stay referenced during a build (styles, templates).

#include <xml/XmlDocument.h>

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Keeps documents alive until the end of a build, then releases them all at once.
class LayoutXmlStore
{
public:
    using Document = rapidxml::xml_document<char>;
    using Node = rapidxml::xml_node<char>;

    /// A new empty document kept by the store.
    Document& NewDocument();
    /// Keeps a parsed document (with its text).
    XmlDocument& Keep(std::unique_ptr<XmlDocument> document);
    /// Records a node copied into one of the kept documents.
    void RecordCopy(const Node* node) { mCopies.push_back(node); }
    /// Releases every document (nodes taken from them must no longer be used).
    void Release();
    std::size_t GetDocumentCount() const { return mDocuments.size() + mParsed.size(); }

private:
    std::vector<std::unique_ptr<Document>> mDocuments;
    std::vector<std::unique_ptr<XmlDocument>> mParsed;
    std::vector<const Node*> mCopies;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
