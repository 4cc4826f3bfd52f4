#include "widgets/columnbrowser/MCBBrowserItem.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"

#include <CLog.h>
#include <Resources.h>
#include <StringFunctions.h>

#include <filesystem>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;
namespace MCBNames = ColumnBrowserNames;
namespace fs = std::filesystem;

std::unique_ptr<MCBBrowserItem> MCBBrowserItem::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    auto item = std::make_unique<MCBBrowserItem>(name, &shared, "Declared_Template");
    item->ReadAttributes(node);
    return item;
}

void MCBBrowserItem::ReadAttributes(const rapidxml::xml_node<char>& node)
{
    IMCBBrowserItem::ReadAttributes(node);
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, *mShared);
    auto substituted = [&](std::string_view attribute, std::string& target) {
        if (node.first_attribute(attribute.data(), attribute.size()) == nullptr &&
            (style == nullptr || style->first_attribute(attribute.data(), attribute.size()) == nullptr))
            return;
        target = XMLUtils::GetRawAttributeString(attribute, &node, style);
        if (!target.empty())
            target = LookupOrSubstitute(target, mShared->mStringConstants);
    };
    mImageFolder.clear();
    mImageExtension = XMLUtils::GetRawAttributeString(MCBNames::kImageExtension, &node, style);
    substituted(MCBNames::kImageFolder, mImageFolder);
    mImageIsBackground = XMLUtils::ReadBoolAttribute(MCBNames::kImageIsBackground, &node, style, mImageIsBackground,
                                                     mShared->mNumericConstants);
    substituted(MCBNames::kIconFolder, mIconFolder);
    substituted(MCBNames::kItemConversionFile, mConversionFile);
}

void MCBBrowserItem::UpdateAfterChildrenLoading()
{
    mItemIconTemplate = GetChildComponent(GetComponentName() + std::string(MCBNames::kItemIconSuffix), true);
    mSelectedIconTemplate = GetChildComponent(GetComponentName() + std::string(MCBNames::kSelectedIconSuffix), true);
    if (!mConversionFile.empty())
        ReadConversionFile();
    IMCBBrowserItem::UpdateAfterChildrenLoading();
}

std::string MCBBrowserItem::KeyOf(const std::string& label)
{
    std::string key = label;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

MCBBrowserItem::Conversion MCBBrowserItem::ReadConversion(std::istream& in)
{
    Conversion conversion;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::string field;
        for (char c : line)
        {
            if (c == ';')
            {
                fields.push_back(field);
                field.clear();
            }
            else
                field += c;
        }
        if (!field.empty())
            fields.push_back(field);
        if (fields.size() < 3 || fields[0].empty())
            continue;
        conversion.images.emplace(fields[0], fields[1]);
        conversion.icons.emplace(fields[0], fields[2]);
    }
    return conversion;
}

void MCBBrowserItem::ReadConversionFile()
{
    std::string path;
    try
    {
        const bool shared = mConversionFile.find("__SHARED__") != std::string::npos ||
                            mConversionFile.find("IMG_SHARED_PATH_CD8") != std::string::npos;
        if (shared)
        {
            const std::string folder = Resources::GetInstance()->GetSharedDataFolder();
            path = LookupOrSubstitute(mConversionFile, {{"__SHARED__", folder},
                                                        {"IMG_SHARED_PATH_CD8", folder + "/cd8_images/"}});
        }
        else if (!Resources::GetInstance()->FindFile(mConversionFile, path, true, false))
            return;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            return;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot be opened");
        mConversion = ReadConversion(in);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "The item conversion file is not valid ", fs::path(path.empty() ? mConversionFile : path),
             ": ", e.what());
    }
}

std::unique_ptr<IMCBBrowserItem> MCBBrowserItem::CloneWithLabel(const std::string& label) const
{
    auto clone = std::make_unique<MCBBrowserItem>("tmp", mShared, label);
    CopyTemplateSettingsInto(*clone);
    clone->mImageFolder = mImageFolder;
    clone->mImageExtension = mImageExtension;
    clone->mIconFolder = mIconFolder;
    clone->mConversionFile = mConversionFile;
    clone->mImageIsBackground = mImageIsBackground;
    clone->mConversion = mConversion;
    clone->mItemIconTemplate = mItemIconTemplate;
    clone->mSelectedIconTemplate = mSelectedIconTemplate;
    return clone;
}

void MCBBrowserItem::SetItemText(const std::string& label)
{
    const std::size_t slash = label.find_last_of('/');
    mShownText = slash == std::string::npos ? label : label.substr(slash + 1);
    SetText(mShownText);
    UpdateLayout();
}

void MCBBrowserItem::SetSelected(bool selected)
{
    IMCBBrowserItem::SetSelected(selected);
    if (mSelectedIcon != nullptr)
        mSelectedIcon->setVisible(selected);
    if (mSelectedIcon != nullptr && mItemIcon != nullptr)
        mItemIcon->setVisible(!selected);
}

void MCBBrowserItem::SetUpFromTemplate(const IMCBBrowserItem& itemTemplate, bool deleteAllowed)
{
    IMCBBrowserItem::SetUpFromTemplate(itemTemplate, deleteAllowed);
    const std::string key = KeyOf(mLabel);
    auto lookup = [&](const std::unordered_map<std::string, std::string>& table) {
        const auto it = table.find(key);
        return it != table.end() && !it->second.empty() ? it->second : key;
    };
    if (!mImageFolder.empty() && mImageIsBackground)
    {
        const std::string prefix = mImageFolder + "/" + lookup(mConversion.images) + "_";
        auto set = [&](const char* image, const char* file, const char* fallback) {
            if (!SetImage(image, prefix + file + mImageExtension, true) && fallback != nullptr)
                SetImage(image, prefix + fallback + mImageExtension, true);
        };
        set("img-off", "off", nullptr);
        set("img-hover-off", "hover_off", "off");
        set("img-on", "on", nullptr);
        set("img-hover-on", "hover_on", "on");
        set("img-pre-selected", "pre_selected", "on");
    }
    if (mSelectedIconTemplate != nullptr)
    {
        mSelectedIcon = CloneDecoration(std::string(MCBNames::kSelectedIconSuffix), *mSelectedIconTemplate);
        mSelectedIcon->setVisible(false);
    }
    if (mItemIconTemplate != nullptr)
    {
        mItemIcon = CloneDecoration(std::string(MCBNames::kItemIconSuffix), *mItemIconTemplate);
        mItemIcon->SetImage("bg-image", mIconFolder + "/" + lookup(mConversion.icons) + ".svg", true);
        mItemIcon->setVisible(true);
    }
}

juce::Image MCBBrowserItem::GetStateImage(bool state) const
{
    if (state && !IsSelected())
    {
        juce::Image image = GetImage("img-pre-selected");
        if (image.isValid())
            return image;
    }
    return IMCBBrowserItem::GetStateImage(state);
}
} // namespace Korvane::JuceKorvaneLib
