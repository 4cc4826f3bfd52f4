#pragma once
// One initialised product controller in the benchmark's process, on the module's message thread,
// with the built bundle's resources (the program defines QNX_PRODUCT_RESOURCES).

#include "controller/QuartonyxController.h"
#include "vst3/MessageThread.h"

#include <Resources.h>

#include <memory>
#include <string>

struct ProductSession
{
    ProductSession() : messageThread(Korvane::Platform::MessageThread::Acquire())
    {
        static const bool resources = [] {
            // The bundle's resources, as the plug-in module finds them.
            Korvane::Resources::GetInstance()->SetResourcesFolder(std::string(QNX_PRODUCT_RESOURCES) + "/");
            Korvane::Resources::GetInstance()->AddNewResourcesPath(QNX_PRODUCT_RESOURCES);
            return true;
        }();
        (void)resources;
        controller = new Korvane::QuartonyxEditor::QuartonyxController();
        controller->SetResourceFileNames("Quartonyx Connect");
        ok = controller->initialize(nullptr) == Steinberg::kResultOk;
    }
    ~ProductSession()
    {
        controller->terminate();
        controller->release();
    }
    ProductSession(const ProductSession&) = delete;
    ProductSession& operator=(const ProductSession&) = delete;

    std::shared_ptr<Korvane::Platform::MessageThread> messageThread;
    Korvane::QuartonyxEditor::QuartonyxController* controller = nullptr;
    bool ok = false;
};
