#include "widgets/samples/FileDropTarget.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samples/SampleWidgetNames.h"

#include <CException.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;
namespace Names = SampleWidgetNames;

FileDropTarget::FileDropTarget(const std::string& name, FileDropTargetAttributes attributes)
    : SmartComponent(name), mAttributes(std::move(attributes))
{
    RegisterSignal(Names::kFileDropped, DeclarativeUI::e_void_string, &mFileDropped);
    RegisterSignal(Names::kFileDroppedCoords, DeclarativeUI::e_void_string_int_int, &mFileDroppedCoords);
    RegisterSignal(Names::kFileDroppedVoid, DeclarativeUI::e_void_void, &mFileDroppedVoid);
    RegisterSignal(Names::kMultipleFilesDropped, DeclarativeUI::e_void_string, &mMultipleFilesDropped);
}

std::string FileDropTarget::WildcardToRegex(const std::string& wildcard)
{
    static const std::string special = "\\^.$()[]*+?/;";
    std::string result;
    for (const char c : wildcard)
    {
        if (special.find(c) == std::string::npos)
            result += c;
        else if (c == '*')
            result += ".*";
        else if (c == '?')
            result += ".";
        else if (c == ';')
            result += "|";
        else
            result += std::string("\\") + c;
    }
    return result;
}

FileDropTargetAttributes FileDropTarget::ReadAttributes(const rapidxml::xml_node<char>& node,
                                                        DeclarativeUI::SShared& shared, bool acceptFileByDefault)
{
    const std::string element(node.name(), node.name_size());
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    FileDropTargetAttributes a;
    a.acceptFile = acceptFileByDefault;
    auto flag = [&](std::string_view name, bool& value) {
        if (const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style))
            value = XmlTools::GetBoolAttribute(attribute, element, shared.mNumericConstants);
    };
    flag(Names::kAcceptFile, a.acceptFile);
    flag(Names::kAcceptFolder, a.acceptFolder);
    flag(Names::kAcceptMultiple, a.acceptMultiple);
    flag(Names::kUseBgColor, a.useBackgroundColour);
    const std::string wildcard = XMLUtils::GetAttributeString(Names::kWildcard, &node, style, shared.mStringConstants);
    const std::string regex = XMLUtils::GetAttributeString(Names::kRegex, &node, style, shared.mStringConstants);
    if (!wildcard.empty() && !regex.empty())
        KORVANE_THROW("filedroptarget: pattern and regex are mutually exclusive.");
    try
    {
        if (!regex.empty())
            a.filter = std::regex(regex, std::regex::ECMAScript);
        else if (!wildcard.empty())
            a.filter = std::regex(WildcardToRegex(wildcard), std::regex::ECMAScript);
    }
    catch (const std::regex_error& e)
    {
        if (!regex.empty())
            KORVANE_THROW("Bad regex in filedroptarget: \"" + regex + "\" : " + e.what());
        KORVANE_THROW("Bad wildcard in filedroptarget: \"" + wildcard + "\" : " + e.what());
    }
    if (const auto* colour = XMLUtils::FindAttributeWithFallback(Names::kFgColorDrag, &node, style))
        a.dragColour = AColour::GetColourFromAttribute(colour, shared);
    a.dragText = XMLUtils::GetAttributeString(Names::kDragText, &node, style, shared.mStringConstants);
    return a;
}

std::unique_ptr<FileDropTarget> FileDropTarget::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    return std::make_unique<FileDropTarget>(name, ReadAttributes(node, shared, true));
}

juce::Colour FileDropTarget::DragColourSlot() const
{
    return mAttributes.useBackgroundColour ? mBackgroundColour : mForegroundColour;
}

void FileDropTarget::SetDragColour(juce::Colour colour)
{
    if (mAttributes.useBackgroundColour)
        mBackgroundColour = colour;
    else
        mForegroundColour = colour;
}

void FileDropTarget::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mSavedColour = DragColourSlot();
    mSavedText = GetText();
}

bool FileDropTarget::Accepts(const std::string& path) const
{
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(path), ec);
    // A status that cannot be read (other than "not found") refuses the path.
    if (ec && status.type() != fs::file_type::not_found)
        return false;
    const bool onlyFiles = mAttributes.acceptFile && !mAttributes.acceptFolder;
    const bool onlyFolders = mAttributes.acceptFolder && !mAttributes.acceptFile;
    if (onlyFiles && !fs::is_regular_file(status))
        return false;
    if (onlyFolders && !fs::is_directory(status))
        return false;
    switch (status.type())
    {
    case fs::file_type::block:
    case fs::file_type::character:
    case fs::file_type::fifo:
    case fs::file_type::socket:
    case fs::file_type::unknown:
        return false;
    default:
        break;
    }
    if (fs::is_regular_file(status) && mAttributes.filter && !std::regex_match(path, *mAttributes.filter))
        return false;
    return true;
}

bool FileDropTarget::isInterestedInFileDrag(const juce::StringArray& files)
{
    bool interested = false;
    RunWidgetGuarded("file drop target", GetComponentName(), "drag", [&] {
        if (isCurrentlyBlockedByAnotherModalComponent())
            return;
        if (!mAttributes.acceptFile && !mAttributes.acceptFolder)
            return;
        if (files.size() > 1 && !mAttributes.acceptMultiple)
            return;
        for (const juce::String& file : files)
            if (!Accepts(file.toStdString()))
                return;
        interested = true;
    });
    return interested;
}

void FileDropTarget::fileDragEnter(const juce::StringArray&, int, int)
{
    SetDragColour(mAttributes.dragColour);
    SetText(mAttributes.dragText);
    repaint();
}

void FileDropTarget::fileDragExit(const juce::StringArray&)
{
    SetDragColour(mSavedColour);
    SetText(mSavedText);
    repaint();
}

void FileDropTarget::filesDropped(const juce::StringArray& files, int x, int y)
{
    RunWidgetGuarded("file drop target", GetComponentName(), "drop", [&] {
        fileDragExit(files);
        std::string all;
        for (int i = 0; i < files.size(); ++i)
        {
            const std::string path = files[i].toStdString();
            mFileDropped(path);
            mFileDroppedCoords(path, x, y);
            all += (i == 0 ? "" : ";") + path;
        }
        mFileDroppedVoid();
        mMultipleFilesDropped(all);
    });
}
} // namespace Korvane::JuceKorvaneLib
