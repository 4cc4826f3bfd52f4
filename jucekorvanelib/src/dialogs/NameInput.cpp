#include "dialogs/NameInput.h"

#include "namechecks/CheckConfigName.h"
#include "PresetBrowser/controller/NameValidity.h"

namespace Korvane::JuceKorvaneLib
{

bool CheckTypedName(const std::string& name, int32_t maximumLength, std::string& message)
{
    if (!CheckConfigName(name, maximumLength, message))
        return false;
    if (const int code = CheckNameValidity(name); code != 0)
    {
        message = GetNameValidityMessage("", code);
        // "This  name ..." reads "This name ...".
        message.replace(0, 6, "This ");
        return false;
    }
    return true;
}

} // namespace Korvane::JuceKorvaneLib
