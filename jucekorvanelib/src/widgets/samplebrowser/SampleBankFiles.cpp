#include "widgets/samplebrowser/SampleBankFiles.h"

#include <CLog.h>
#include "widgets/columnbrowser/FileBrowserTree.h"
#include <xml/xml_tools.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>

namespace Korvane::JuceKorvaneLib::SampleBankFiles
{
namespace fs = std::filesystem;

namespace
{
const std::string kExplorerEntry = "folderpath";

void LogSample(const std::string& text)
{
    KLOG("sample", kLogError, text);
}

void LogBankFile(const std::string& text)
{
    KLOG("internal", kLogError, text);
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

/// The entries of "rootnode": the first "folderpath" and every element after it.
template <class Node, class Visit>
void ForEachEntry(Node* root, Visit&& visit)
{
    for (Node* entry = root->first_node(kExplorerEntry.c_str()); entry != nullptr; entry = entry->next_sibling())
        visit(entry);
}

std::string PathOf(const XmlTools::Node* entry)
{
    const XmlTools::Attribute* path = entry->first_attribute("path");
    return path != nullptr ? std::string(path->value(), path->value_size()) : std::string();
}

/// Whether no element of `path` from `base` on (base excluded) is a link.
bool ReachedWithoutLinks(const fs::path& base, const std::vector<std::string>& elements)
{
    fs::path at = base;
    for (const auto& element : elements)
    {
        at /= element;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(at, ec)) || ec)
            return false;
    }
    return true;
}

/// Copies `source` to `target` through a temporary file in the target's folder.
bool CopyThroughTemporary(const fs::path& source, const fs::path& target, std::string& error)
{
    std::random_device random;
    const fs::path temporary =
        target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random()) + ".part");
    std::error_code ec;
    if (!fs::copy_file(source, temporary, fs::copy_options::none, ec) || ec)
    {
        error = ec ? ec.message() : "not copied";
        fs::remove(temporary, ec);
        return false;
    }
    if (Exists(target))
        error = "the target exists";
    else
        fs::rename(temporary, target, ec);
    if (ec || !error.empty())
    {
        if (error.empty())
            error = ec.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}
} // namespace

std::string QuotePath(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path)
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

std::string LastName(const std::string& folder)
{
    const std::size_t end = folder.find_last_not_of('/');
    if (end == std::string::npos)
        return {};
    const std::string name = fs::path(folder.substr(0, end + 1)).filename().string();
    return IsPlainName(name) ? name : std::string();
}

bool ComponentsBelow(const std::string& folder, const std::string& path, std::vector<std::string>& out)
{
    out.clear();
    if (folder.empty() || path.empty())
        return false;
    const fs::path base = fs::path(folder).lexically_normal();
    const fs::path full = fs::path(path).lexically_normal();
    auto f = full.begin();
    for (auto b = base.begin(); b != base.end(); ++b)
    {
        if (b->empty())
            continue; // the empty element of a trailing separator
        if (f == full.end() || *f != *b)
            return false;
        ++f;
    }
    for (; f != full.end(); ++f)
        if (!f->empty())
            out.push_back(f->string());
    return true;
}

std::string StemOf(const std::string& path)
{
    const std::string file = fs::path(path).filename().string();
    if (file == "." || file == "..")
        return file;
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string GroupFolder(const std::string& root, bool factory, const std::string& subFolder)
{
    fs::path group = fs::path(root) / (factory ? kFactoryGroup : kUserGroup);
    if (!subFolder.empty())
        group /= subFolder;
    return group.string();
}

std::vector<std::string> ListBankFolders(const std::string& folder, const std::vector<std::string>& ignore)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code statusError;
        if (!fs::is_directory(it->status(statusError)) || statusError)
            continue;
        std::string name = it->path().filename().string();
        if (std::find(ignore.begin(), ignore.end(), name) == ignore.end())
            names.push_back(std::move(name));
    }
    if (ec)
        LogSample("Cannot read the bank folder " + QuotePath(folder) + ": " + ec.message());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<BankRow> ReadBanks(const std::string& root, const std::string& subFolder, const std::string& defaultBank,
                               const std::vector<std::string>& ignore)
{
    std::vector<BankRow> rows;
    const std::string factory = GroupFolder(root, true, subFolder);
    if (Exists(factory))
        for (auto& name : ListBankFolders(factory, ignore))
            rows.push_back({std::move(name), true, false});
    const std::size_t factoryCount = rows.size();

    const fs::path user = GroupFolder(root, false, subFolder);
    std::error_code ec;
    fs::create_directories(user, ec);
    if (!ec && !defaultBank.empty())
    {
        if (IsPlainName(defaultBank))
            fs::create_directories(user / defaultBank, ec);
        else
            LogSample("The default user bank " + QuotePath(defaultBank) + " is not a folder name");
    }
    if (ec)
        LogSample("Failed to create sample default user bank directory: " + ec.message());
    for (auto& name : ListBankFolders(user.string(), ignore))
    {
        if (!defaultBank.empty() && name == defaultBank)
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(factoryCount), {std::move(name), false, true});
        else
            rows.push_back({std::move(name), false, false});
    }
    return rows;
}

std::vector<std::string> ReadExplorerFolders(const std::string& root)
{
    std::vector<std::string> folders;
    const std::string file = root + "/" + kExplorerFile;
    try
    {
        if (!Exists(file))
            return folders;
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        if (XmlTools::Node* node = XmlTools::LoadRootNode(file, document, buffer, false))
            ForEachEntry(node, [&](XmlTools::Node* entry) {
                if (entry->first_attribute("path") != nullptr)
                    folders.push_back(PathOf(entry));
            });
    }
    catch (...)
    {
        LogBankFile("Cannot parse " + std::string(kExplorerFile) + " file. File is corupted.");
    }
    return folders;
}

namespace
{
/// Loads (or, with `create`, makes) the description file, lets `edit` change it and writes it
/// back when `edit` answers true.
template <class Edit>
bool EditExplorerFile(const std::string& root, bool create, Edit&& edit)
{
    const std::string file = root + "/" + kExplorerFile;
    try
    {
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        XmlTools::Node* node = nullptr;
        if (Exists(file))
            node = XmlTools::LoadRootNode(file, document, buffer, true);
        else if (create)
        {
            document = std::make_unique<XmlTools::Document>();
            node = XmlTools::CreateDocument(document);
            if (node == nullptr)
            {
                LogBankFile("Error on creating " + std::string(kExplorerFile) + " file.");
                return false;
            }
        }
        if (node == nullptr)
            return false;
        bool done = false;
        if (!edit(*document, node, done))
            return done;
        if (!XmlTools::WriteFile(file, document))
        {
            LogBankFile("Cannot write " + std::string(kExplorerFile) + " file.");
            return false;
        }
        return done;
    }
    catch (...)
    {
        LogBankFile("Cannot parse " + std::string(kExplorerFile) + " file. File is corupted.");
        return false;
    }
}
} // namespace

bool AddExplorerFolder(const std::string& root, const std::string& folder)
{
    return EditExplorerFile(root, true, [&](XmlTools::Document& document, XmlTools::Node* node, bool& done) {
        bool listed = false;
        ForEachEntry(node, [&](XmlTools::Node* entry) {
            listed = listed || (entry->first_attribute("path") != nullptr && PathOf(entry) == folder);
        });
        done = true;
        if (listed)
            return false;
        XmlTools::AppendAttribute(document, XmlTools::AllocateNode(document, kExplorerEntry, node), "path", folder);
        return true;
    });
}

bool RemoveExplorerFolder(const std::string& root, const std::string& folder)
{
    return EditExplorerFile(root, false, [&](XmlTools::Document&, XmlTools::Node* node, bool& done) {
        std::vector<XmlTools::Node*> gone;
        ForEachEntry(node, [&](XmlTools::Node* entry) {
            if (entry->first_attribute("path") != nullptr && PathOf(entry) == folder)
                gone.push_back(entry);
        });
        for (XmlTools::Node* entry : gone)
            node->remove_node(entry);
        done = !gone.empty();
        return done;
    });
}

std::string FreePath(const std::string& folder, const std::string& stem, const std::string& ext)
{
    const fs::path base(folder);
    fs::path candidate = base / (stem + ext);
    for (int n = 1; Exists(candidate); ++n)
        candidate = base / (stem + "(" + std::to_string(n) + ")" + ext);
    return candidate.string();
}

bool HasSampleExtension(const std::string& path, const std::vector<std::string>& extensions)
{
    const std::string ext = LowerAscii(FileBrowserTree::Extension(fs::path(path).filename().string()));
    return !ext.empty() && std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

std::string ImportFile(const std::string& source, const std::string& destFolder,
                       const std::vector<std::string>& extensions)
{
    try
    {
        std::error_code ec;
        if (!fs::is_regular_file(source, ec) || !HasSampleExtension(source, extensions))
        {
            LogSample("Cannot copy file " + QuotePath(source) + ": not a sample file");
            return {};
        }
        fs::create_directories(destFolder, ec);
        if (ec)
            LogSample("Cannot create directory " + QuotePath(destFolder) + ": " + ec.message());
        const std::string name = fs::path(source).filename().string();
        const std::string ext = FileBrowserTree::Extension(name);
        const std::string target = FreePath(destFolder, name.substr(0, name.size() - ext.size()), ext);
        std::string error;
        if (!CopyThroughTemporary(source, target, error))
        {
            LogSample("Cannot copy file " + QuotePath(source) + " to " + target + ": " + error);
            return {};
        }
        return target;
    }
    catch (const std::exception& e)
    {
        LogSample(std::string("Cannot import ") + QuotePath(source) + ": " + e.what());
        return {};
    }
}

std::string ImportFolder(const std::string& source, const std::string& root, const std::string& subFolder,
                         const std::vector<std::string>& extensions)
{
    try
    {
        std::error_code ec;
        const std::string name = LastName(source);
        if (name.empty() || !fs::is_directory(source, ec))
        {
            LogSample(source + " is not a valid folder path.");
            return {};
        }
        const fs::path dest = FreePath(GroupFolder(root, false, subFolder), name, "");
        if (!fs::create_directories(dest, ec) || ec)
        {
            LogSample("Cannot create directory " + QuotePath(dest.string()) + ": " + ec.message());
            return {};
        }
        for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        {
            std::error_code statusError;
            if (!fs::is_regular_file(it->status(statusError)) || statusError ||
                !HasSampleExtension(it->path().string(), extensions))
                continue;
            const fs::path target = dest / it->path().filename();
            std::string error;
            if (!CopyThroughTemporary(it->path(), target, error))
                LogSample("Cannot copy " + QuotePath(it->path().string()) + " to " + QuotePath(target.string()) +
                          ": " + error);
        }
        if (ec)
            LogSample("Cannot read " + QuotePath(source) + ": " + ec.message());
        return dest.filename().string();
    }
    catch (const std::exception& e)
    {
        LogSample(std::string("Cannot import ") + QuotePath(source) + ": " + e.what());
        return {};
    }
}

bool RemoveUserBank(const std::string& root, const std::string& subFolder, const std::string& name, std::string& error)
{
    error.clear();
    if (!IsPlainName(name))
    {
        error = "not a bank name";
        return false;
    }
    const fs::path bank = fs::path(GroupFolder(root, false, subFolder)) / name;
    std::error_code statusError;
    const fs::file_status status = fs::symlink_status(bank, statusError);
    std::error_code ec;
    if (fs::is_symlink(status))
        fs::remove(bank, ec); // the link only, never what it points to
    else if (fs::is_directory(status))
        fs::remove_all(bank, ec); // does not follow the links inside
    else
        error = fs::exists(status) ? "not a bank folder" : "no such bank";
    if (ec)
        error = ec.message();
    return error.empty();
}

bool RemoveUserSample(const std::string& root, const std::string& subFolder, const std::string& path,
                      std::string& error)
{
    error.clear();
    const fs::path user = fs::path(GroupFolder(root, false, subFolder)).lexically_normal();
    const fs::path file = fs::path(path).lexically_normal();
    const fs::path relative = file.lexically_relative(user);
    std::vector<std::string> elements;
    for (const auto& element : relative)
        elements.push_back(element.string());
    const bool inside = FileBrowserTree::IsInside(file, user) && elements.size() >= 2 &&
                        std::none_of(elements.begin(), elements.end(), [](const std::string& e) { return e == ".."; });
    std::error_code ec;
    if (!inside || !ReachedWithoutLinks(user, elements) || !fs::is_regular_file(fs::symlink_status(file, ec)))
    {
        error = "not a sample of a user bank";
        return false;
    }
    if (!fs::remove(file, ec) || ec)
    {
        error = ec ? ec.message() : "not removed";
        return false;
    }
    return true;
}
std::vector<std::string> SplitPieces(const std::string& text, char separator, bool keepEmpty)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0;;)
    {
        const std::size_t next = text.find(separator, at);
        std::string piece = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (keepEmpty || !piece.empty())
            pieces.push_back(std::move(piece));
        if (next == std::string::npos)
            return pieces;
        at = next + 1;
    }
}

void ForEachImportable(const std::string& paths, const std::vector<std::string>& extensions,
                       const std::function<void(const std::string&)>& onFolder,
                       const std::function<void(const std::string&, bool last)>& onFile)
{
    const std::vector<std::string> pieces = SplitPieces(paths, ';', true);
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        std::error_code ec;
        const fs::file_status status = fs::status(pieces[i], ec);
        if (pieces[i].empty() || ec)
            continue;
        if (fs::is_directory(status))
            onFolder(pieces[i]);
        else if (fs::is_regular_file(status) && HasSampleExtension(pieces[i], extensions))
            onFile(pieces[i], i + 1 == pieces.size());
    }
}
} // namespace Korvane::JuceKorvaneLib::SampleBankFiles
