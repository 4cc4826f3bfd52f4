#pragma once
// The text and image item of the multi-column browser: shows the last element of its node's
// label, and can dress the row with state images and an icon chosen by the label through the
// item conversion file. Message thread only.

#include "widgets/columnbrowser/IMCBBrowserItem.h"

#include <istream>
#include <string>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{
/// "MCBBrowsertextitem".
class MCBBrowserItem : public IMCBBrowserItem
{
public:
    /// Key (a lower-case label) to image and icon names.
    struct Conversion
    {
        std::unordered_map<std::string, std::string> images, icons;
    };

    MCBBrowserItem(const std::string& name, DeclarativeUI::SShared* shared, std::string label)
        : IMCBBrowserItem(name, shared, std::move(label))
    {
    }

    static std::unique_ptr<MCBBrowserItem> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    /// Reads "key;image;icon" lines (further fields ignored, "\r\n" and "\n" endings alike); the
    /// first line of a key wins; lines with fewer fields or no key are skipped.
    static Conversion ReadConversion(std::istream& in);
    /// The label's lookup key: ASCII letters lowered, other bytes kept.
    static std::string KeyOf(const std::string& label);

    std::unique_ptr<IMCBBrowserItem> CloneWithLabel(const std::string& label) const override;
    void SetItemText(const std::string& label) override;
    void SetSelected(bool selected) override;
    void SetUpFromTemplate(const IMCBBrowserItem& itemTemplate, bool deleteAllowed) override;
    void ReadAttributes(const rapidxml::xml_node<char>& node) override;
    void UpdateAfterChildrenLoading() override;
    juce::Image GetStateImage(bool state) const override;

    std::string mImageFolder, mImageExtension, mIconFolder, mConversionFile;
    bool mImageIsBackground = false;
    Conversion mConversion;

private:
    void ReadConversionFile();

    const DeclarativeUI::SmartComponent* mSelectedIconTemplate = nullptr;
    const DeclarativeUI::SmartComponent* mItemIconTemplate = nullptr;
    DeclarativeUI::SmartComponent* mSelectedIcon = nullptr;
    DeclarativeUI::SmartComponent* mItemIcon = nullptr;
};
} // namespace Korvane::JuceKorvaneLib
