#include "DeclarativeUI/Builder/LayoutXmlStore.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

LayoutXmlStore::Document& LayoutXmlStore::NewDocument()
{
    mDocuments.push_back(std::make_unique<Document>());
    return *mDocuments.back();
}

XmlDocument& LayoutXmlStore::Keep(std::unique_ptr<XmlDocument> document)
{
    mParsed.push_back(std::move(document));
    return *mParsed.back();
}

void LayoutXmlStore::Release()
{
    mCopies.clear();
    mDocuments.clear();
    mParsed.clear();
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
