#pragma once
// A drop zone for files and folders dragged from the desktop: it accepts or refuses each drag,
// shows a drag colour and text while an accepted drag hovers over it, and hands the dropped paths
// on through its signals.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// What a drop target accepts and how it looks while a drag hovers.
struct FileDropTargetAttributes
{
    bool acceptFile = true;
    bool acceptFolder = false;
    bool acceptMultiple = false;
    bool useBackgroundColour = false;
    std::optional<std::regex> filter;
    juce::Colour dragColour {0};
    std::string dragText;
};

/// "filedroptarget". The status of a dragged path is read without throwing: a path whose status
/// cannot be read (no permission) is refused. Message thread.
class FileDropTarget : public DeclarativeUI::SmartComponent, public juce::FileDragAndDropTarget
{
public:
    FileDropTarget(const std::string& name, FileDropTargetAttributes attributes);

    static std::unique_ptr<FileDropTarget> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    /// Throws CException for both a wildcard and a regex, or one that does not compile.
    static FileDropTargetAttributes ReadAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared,
                                                   bool acceptFileByDefault);
    /// The regular expression of a wildcard ("*" any text, "?" one character, ";" between
    /// alternatives, the other special characters taken literally).
    static std::string WildcardToRegex(const std::string& wildcard);

    void UpdateAfterChildrenLoading() override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;

private:
    bool Accepts(const std::string& path) const;
    void SetDragColour(juce::Colour colour);
    juce::Colour DragColourSlot() const;

    FileDropTargetAttributes mAttributes;
    juce::Colour mSavedColour {0};
    std::string mSavedText;
    DeclarativeUI::StringSignal mFileDropped;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int_int> mFileDroppedCoords;
    DeclarativeUI::VoidSignal mFileDroppedVoid;
    DeclarativeUI::StringSignal mMultipleFilesDropped;
};
} // namespace Korvane::JuceKorvaneLib
