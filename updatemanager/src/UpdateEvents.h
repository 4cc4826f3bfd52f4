#pragma once
// The four events the update manager sends.

#include "ProductKey.h"

namespace Korvane::UpdateManager
{

/// Sent after the local data of products were computed.
struct ProductListChangedEvent
{
};

/// Sent on every state change of a product and when its local data change.
struct ProductChangedEvent
{
    ProductKey key;
};

/// A download's progress: a fraction 0..1 while it runs, 100.0 in the completion event.
struct DownloadProgressEvent
{
    ProductKey key;
    double progress = 0;
    bool completed = false;
    bool interrupted = false;
};

/// An install or uninstall has ended.
struct InstallFinishedEvent
{
    ProductKey key;
    bool succeeded = false;
    bool uninstall = false;
};

} // namespace Korvane::UpdateManager
