#pragma once
// The plug-in's end of IScriptedAnswers: a test host that drives the built plug-in answers its
// menus and file choosers through it, in place of a user.

#include "vst3/IScriptedAnswers.h"

namespace Korvane::WrapperLib
{
/// The one link of the module: menus and choosers are the process's, not an instance's. It lives
/// as long as the module; its reference count does not own it.
ScriptedAnswers::IScriptedAnswers& GetScriptedAnswersLink();
} // namespace Korvane::WrapperLib
