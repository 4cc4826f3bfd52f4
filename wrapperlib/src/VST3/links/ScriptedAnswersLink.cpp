#include "VST3/links/ScriptedAnswersLink.h"

#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"

namespace Korvane::WrapperLib
{
namespace
{
class ScriptedAnswersLink final : public ScriptedAnswers::IScriptedAnswers
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;
        if (Steinberg::FUnknownPrivate::iidEqual(iid, ScriptedAnswers::IScriptedAnswers::iid)
            || Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<ScriptedAnswers::IScriptedAnswers*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    void PLUGIN_API answerNextMenu(const char* itemPath) override
    {
        JuceKorvaneLib::AnswerNextMenu(itemPath != nullptr ? itemPath : "");
    }
    void PLUGIN_API answerFileChoosers(const char* paths) override
    {
        JuceKorvaneLib::AnswerFileChoosers(paths != nullptr ? paths : "");
    }
};
} // namespace

ScriptedAnswers::IScriptedAnswers& GetScriptedAnswersLink()
{
    static ScriptedAnswersLink link;
    return link;
}
} // namespace Korvane::WrapperLib
