#include "widgets/MenuRunner.h"

#include <CLog.h>

#include <exception>
#include <mutex>

namespace Korvane::JuceKorvaneLib
{
namespace
{
PopupMenuRunner& InstalledRunner()
{
    static PopupMenuRunner runner;
    return runner;
}

bool& RunnerDeferred()
{
    static bool deferred = false;
    return deferred;
}

/// Gives the choice to `chosen` as the toolkit's callback would: nothing escapes from it.
void DeliverChoice(const std::function<void(int chosen)>& chosen, int result)
{
    if (!chosen)
        return;
    try
    {
        chosen(result);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "[ShowPopupMenuAsync] the menu's choice failed: ", e.what());
    }
}

/// The answer a test host gave for the next menu (see AnswerNextMenu); empty for none.
struct ScriptedMenuAnswer
{
    std::mutex lock;
    std::string itemPath;
};

ScriptedMenuAnswer& PendingAnswer()
{
    static ScriptedMenuAnswer answer;
    return answer;
}

/// Answers the menu with the item a test host named, once: the texts of its submenus and its
/// own, separated by "|". An item that is not there dismisses the menu and logs the texts of the
/// deepest menu its path reaches.
/// `found` tells whether an answer was waiting.
int ScriptedAnswer(const juce::PopupMenu& menu, bool& found)
{
    std::string taken;
    {
        ScriptedMenuAnswer& pending = PendingAnswer();
        std::lock_guard<std::mutex> guard(pending.lock);
        taken.swap(pending.itemPath);
    }
    found = !taken.empty();
    if (!found)
        return 0;
    const juce::String wanted = juce::String::fromUTF8(taken.c_str());
    std::vector<std::string> path;
    juce::StringArray parts;
    parts.addTokens(wanted, "|", {});
    for (const juce::String& part : parts)
        path.push_back(part.toStdString());
    const juce::PopupMenu::Item* item = FindMenuItem(menu, path);
    if (item == nullptr || !item->isEnabled)
    {
        // The texts of the deepest menu the path reaches: the submenu whose item is missing.
        const juce::PopupMenu* reached = &menu;
        for (std::size_t depth = 1; depth < path.size(); ++depth)
        {
            const juce::PopupMenu::Item* sub =
                FindMenuItem(menu, std::vector<std::string>(path.begin(), path.begin() + static_cast<long>(depth)));
            if (sub == nullptr || sub->subMenu == nullptr)
                break;
            reached = sub->subMenu.get();
        }
        std::string texts;
        for (const std::string& text : GetMenuItemTexts(*reached))
            texts += "\"" + text + "\" ";
        KLOG("gui", kLogError, "[menu] no enabled item \"", wanted.toStdString(), "\" among ", texts);
        return 0;
    }
    KLOG("gui", kLogNotice, "[menu] answered by the test host: ", wanted.toStdString());
    if (item->action)
        juce::MessageManager::callAsync(item->action);
    return item->itemID;
}
} // namespace

void AnswerNextMenu(std::string itemPath)
{
    ScriptedMenuAnswer& pending = PendingAnswer();
    std::lock_guard<std::mutex> guard(pending.lock);
    pending.itemPath = std::move(itemPath);
}

void SetPopupMenuRunner(PopupMenuRunner runner, bool deferred)
{
    InstalledRunner() = std::move(runner);
    RunnerDeferred() = deferred && InstalledRunner() != nullptr;
}

int RunPopupMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    if (InstalledRunner())
        return InstalledRunner()(menu);
    bool answered = false;
    if (const int result = ScriptedAnswer(menu, answered); answered)
        return result;
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu shown(menu);
    return shown.showMenu(options);
#else
    (void)options;
    jassertfalse;
    return 0;
#endif
}

void ShowPopupMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                        std::function<void(int chosen)> chosen)
{
    if (InstalledRunner())
    {
        const int result = InstalledRunner()(menu);
        if (!RunnerDeferred())
        {
            if (chosen)
                chosen(result);
            return;
        }
        juce::MessageManager::callAsync([chosen = std::move(chosen), result] { DeliverChoice(chosen, result); });
        return;
    }
    bool answered = false;
    if (const int result = ScriptedAnswer(menu, answered); answered)
    {
        juce::MessageManager::callAsync([chosen = std::move(chosen), result] { DeliverChoice(chosen, result); });
        return;
    }
    juce::PopupMenu shown(menu);
    // The choice runs inside the toolkit's callback: nothing may escape into it.
    shown.showMenuAsync(options, [chosen = std::move(chosen)](int result) { DeliverChoice(chosen, result); });
}

const juce::PopupMenu::Item* FindMenuItem(const juce::PopupMenu& menu, const std::vector<std::string>& path)
{
    if (path.empty())
        return nullptr;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator || item.isSectionHeader || item.text.toStdString() != path.front())
            continue;
        if (path.size() == 1)
            return &item;
        if (item.subMenu != nullptr)
            return FindMenuItem(*item.subMenu, std::vector<std::string>(path.begin() + 1, path.end()));
    }
    return nullptr;
}

std::vector<std::string> GetMenuItemTexts(const juce::PopupMenu& menu)
{
    std::vector<std::string> texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        texts.push_back(it.getItem().isSeparator ? std::string("-") : it.getItem().text.toStdString());
    return texts;
}
} // namespace Korvane::JuceKorvaneLib
