#include "VST3/collaborators/ControllerMessagePlumbing.h"

#include "vst3/MessageThread.h"

#include <exception>
#include <utility>

namespace Korvane::WrapperLib
{
ControllerMessagePlumbing::ControllerMessagePlumbing()
    : mThread(Platform::MessageThread::Acquire()), mListener(std::make_unique<BaseControllerMessageListener>(mThread))
{
}

ControllerMessagePlumbing::~ControllerMessagePlumbing() = default;

bool ControllerMessagePlumbing::CallSync(const std::function<void()>& call)
{
    if (BaseControllerMessageListener::IsMessageThread())
    {
        call();
        return true;
    }
    std::exception_ptr error;
    const bool ran = mThread->CallSync([&] {
        try
        {
            call();
        }
        catch (...)
        {
            error = std::current_exception();
        }
    });
    if (error)
        std::rethrow_exception(error);
    return ran;
}

bool ControllerMessagePlumbing::PostValue(ParamValue& value, std::function<void(ParamValue&)> apply)
{
    if (mListener == nullptr)
        return false;
    auto shared = std::make_shared<ParamValue>();
    shared->MoveAssign(value);
    shared->SetSize(value.GetSize());
    value.SetFloat(0.0f);
    value.SetSize(4);
    return mListener->PostMessageToMessageQueue(BaseControllerMessageListener::kParamChange,
                                                [shared, apply = std::move(apply)] { apply(*shared); });
}
} // namespace Korvane::WrapperLib
