#pragma once
// How a test host answers the plug-in's menus and file choosers in place of a user: it queries the
// plug-in's component for IScriptedAnswers and hands it the answers. Both sides include this
// header; the interface id is our own. The plug-in reads nothing of the host's environment for
// this and changes nothing in it.

#include "pluginterfaces/base/funknown.h"

namespace Korvane::ScriptedAnswers
{
class IScriptedAnswers : public Steinberg::FUnknown
{
public:
    /// The next menu the plug-in shows is answered by the item of these texts, its submenus' and
    /// its own, separated by "|" ("Help|Manual"); used once. UTF-8. Any thread.
    virtual void PLUGIN_API answerNextMenu(const char* itemPath) = 0;
    /// The plug-in's file choosers are answered with these files, separated by ":", one each in
    /// turn (the last one for every later chooser); an empty text ends the answers. UTF-8. Any thread.
    virtual void PLUGIN_API answerFileChoosers(const char* paths) = 0;
    static const Steinberg::FUID iid;
};
DECLARE_CLASS_IID(IScriptedAnswers, 0x4B4F5256, 0x53435241, 0x9D3E61B4, 0x7A05C2E8)
} // namespace Korvane::ScriptedAnswers
