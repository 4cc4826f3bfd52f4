#include "Params/Preferences.h"
#include "Params/PreferencesConstants.h"

#include "CException.h"
#include "CLog.h"
#include "xml/xml_tools.h"

#include <algorithm>
#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace Korvane::WrapperLib
{
namespace
{
namespace X = PreferencesXml;

#define PREF_LOCATION(method) "Preferences:", __LINE__, " [" method "] "

// Shortest text that reads back as exactly the same float; the fixed six-decimal form when
// that one does.
std::string FloatText(float value)
{
    std::string text = std::to_string(value);
    if (std::strtof(text.c_str(), nullptr) == value || value != value)
        return text;
    char buffer[32];
    for (int digits = 6; digits <= 9; ++digits)
    {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

std::string ParentFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string() : path.substr(0, slash);
}

std::string AttributeValue(const XmlTools::Attribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}
} // namespace

std::string GetUserPreferencesFolder()
{
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        base = config;
    else
    {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + X::kProductFolder + "/";
}

void Preferences::SetFilePath(const std::string& installedPath)
{
    mFilePath = GetUserPreferencesFolder() + X::kFileName;
    mLegacyFilePath = ParentFolder(installedPath) + "/tmp/" + X::kFileName;
}

void Preferences::SetFilePath(const std::string& installedPath, const std::string& instrument)
{
    SetFilePath(installedPath);
    if (instrument.empty())
        return;
    std::string folder = instrument;
    std::replace(folder.begin(), folder.end(), '/', '_');
    if (folder == "." || folder == "..")
        folder = "_";
    mFilePath = GetUserPreferencesFolder() + folder + "/" + X::kFileName;
}

void Preferences::SetExactFilePath(const std::string& path)
{
    mFilePath = path;
    mLegacyFilePath.clear();
}

void Preferences::SetParamValue(const std::string& name, float value)
{
    for (auto& entry : mParamValues)
    {
        if (entry.first == name)
        {
            entry.second = value;
            return;
        }
    }
    mParamValues.emplace_back(name, value);
}

void Preferences::SetParamData(const std::string& name, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + (bytes != nullptr ? size : 0));
    for (auto& entry : mParamData)
    {
        if (entry.mName == name)
        {
            entry.mData = std::move(copy);
            return;
        }
    }
    mParamData.push_back({name, std::move(copy)});
}

bool Preferences::GetParamValue(const std::string& name, float& value) const
{
    for (const auto& entry : mParamValues)
    {
        if (entry.first == name)
        {
            value = entry.second;
            return true;
        }
    }
    return false;
}

const std::vector<uint8_t>* Preferences::GetParamData(const std::string& name) const
{
    for (const auto& entry : mParamData)
        if (entry.mName == name)
            return &entry.mData;
    return nullptr;
}

bool Preferences::GetGuiValue(const std::string& name, float& value) const
{
    const auto it = mGuiValues.find(name);
    if (it == mGuiValues.end())
        return false;
    value = it->second;
    return true;
}

bool Preferences::GetString(const std::string& name, std::string& text) const
{
    const auto it = mGuiStrings.find(name);
    if (it == mGuiStrings.end())
        return false;
    text = it->second;
    return true;
}

bool Preferences::Load()
{
    mGuiStrings.clear();
    mParamValues.clear();
    mGuiValues.clear();
    mParamData.clear();

    std::string path = mFilePath;
    if (!std::ifstream(path).is_open())
    {
        // A file that an older version kept beside the installed product is read once; the
        // next Save writes the user's folder.
        if (!mLegacyFilePath.empty() && std::ifstream(mLegacyFilePath).is_open())
            path = mLegacyFilePath;
        else
        {
            CLog::GetInstance()->Log("gui", kLogNotice, PREF_LOCATION("Load"), " xml pref file not found : ",
                                     mFilePath);
            return false;
        }
    }
    return LoadFrom(path);
}

bool Preferences::LoadFrom(const std::string& path)
{
    try
    {
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        XmlTools::Node* root = nullptr;
        if (XmlTools::ParseFile(path, document, buffer, false))
            root = document->first_node(X::kRoot);
        if (root == nullptr)
        {
            CLog::GetInstance()->Log("gui", kLogError, PREF_LOCATION("Load"),
                                     " Error on opening preferences XML file : ", path);
            return false;
        }
        for (auto* element = root->first_node(); element != nullptr; element = element->next_sibling())
        {
            const std::string_view elementName(element->name(), element->name_size());
            const auto* nameAttribute = element->first_attribute(X::kName);
            RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, X::kName, elementName);
            const std::string name = AttributeValue(nameAttribute);

            if (const auto* data = element->first_attribute(X::kData))
            {
                juce::MemoryOutputStream decoded;
                const std::string text = AttributeValue(data);
                if (!juce::Base64::convertFromBase64(decoded, juce::StringRef(text.c_str())))
                    CLog::GetInstance()->Log("Preferences ", kLogError, PREF_LOCATION("Load"),
                                             " Error while reading preference (bad data for data pref ", name, ")");
                const auto* bytes = static_cast<const uint8_t*>(decoded.getData());
                mParamData.push_back({name, std::vector<uint8_t>(bytes, bytes + decoded.getDataSize())});
                continue;
            }

            const auto* valueAttribute = element->first_attribute(X::kValue);
            RequireAttribute(valueAttribute, KORVANE_FILE, __LINE__, X::kValue, elementName);
            const std::string value = AttributeValue(valueAttribute);
            if (elementName == X::kGuiString)
            {
                mGuiStrings[name] = value;
                continue;
            }
            const auto number = static_cast<float>(std::strtod(value.c_str(), nullptr));
            if (elementName == X::kParam)
                mParamValues.emplace_back(name, number);
            else if (elementName == X::kGui)
                mGuiValues[name] = number;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::GetInstance()->Log("gui", kLogError, PREF_LOCATION("Load"), "[XML] Error on parse preferences file ",
                                 path, " : ", e.what());
    }
    catch (...)
    {
        CLog::GetInstance()->Log("gui", kLogError, PREF_LOCATION("Load"), "[XML] Error on parse preferences file ",
                                 path);
    }
    return false;
}

void Preferences::AppendEntry(XmlTools::Document& document, const char* elementName, XmlTools::Node* parent,
                              const char* firstName, const std::string& firstValue, const char* secondName,
                              const std::string& secondValue)
{
    XmlTools::Node* node = XmlTools::AllocateNode(document, elementName, parent);
    XmlTools::AppendAttribute(document, node, firstName, firstValue);
    XmlTools::AppendAttribute(document, node, secondName, secondValue);
}

bool Preferences::Save()
{
    try
    {
        auto document = std::make_unique<XmlTools::Document>();
        XmlTools::Node* root = XmlTools::CreateDocument(document);
        if (root == nullptr)
        {
            CLog::GetInstance()->Log("gui", kLogError, PREF_LOCATION("Save"), " Error on opening XML document.");
            return false;
        }
        auto append = [&](const char* element, const std::string& name, const char* attribute,
                          const std::string& value) {
            AppendEntry(*document, element, root, X::kName, name, attribute, value);
        };
        for (const auto& [name, value] : mParamValues)
            append(X::kParam, name, X::kValue, FloatText(value));
        for (const auto& [name, value] : mGuiValues)
            append(X::kGui, name, X::kValue, FloatText(value));
        for (const auto& [name, text] : mGuiStrings)
            append(X::kGuiString, name, X::kValue, text);
        for (const auto& entry : mParamData)
            append(X::kParam, entry.mName, X::kData,
                   juce::Base64::toBase64(entry.mData.data(), entry.mData.size()).toStdString());

        std::error_code error;
        const auto folder = std::filesystem::path(mFilePath).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder, error);
        if (error || !XmlTools::WriteFile(mFilePath, document))
        {
            CLog::GetInstance()->Log("gui", kLogError, PREF_LOCATION("Save"), " Failed to save preferences on file ",
                                     mFilePath);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::GetInstance()->Log("gui", kLogError, PREF_LOCATION("Save"), "[XML] Error on write preferences file ",
                                 mFilePath, " : ", e.what());
    }
    catch (...)
    {
        CLog::GetInstance()->Log("gui", kLogError, PREF_LOCATION("Save"), "[XML] Error on write preferences file ",
                                 mFilePath);
    }
    return false;
}

} // namespace Korvane::WrapperLib
