#include "widgets/MenuRunner.h"

#include <CLog.h>

#include <exception>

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
} // namespace

void SetPopupMenuRunner(PopupMenuRunner runner, bool deferred)
{
    InstalledRunner() = std::move(runner);
    RunnerDeferred() = deferred && InstalledRunner() != nullptr;
}

int RunPopupMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    if (InstalledRunner())
        return InstalledRunner()(menu);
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
