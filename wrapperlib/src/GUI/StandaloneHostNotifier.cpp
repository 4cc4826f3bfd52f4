#include "GUI/StandaloneHostNotifier.h"

#include <algorithm>
#include <cstring>

namespace Korvane::WrapperLib
{
void StandaloneHostNotifier::SetListener(IStandaloneHostReceiver* receiver)
{
    mListener = receiver;
    if (receiver == nullptr)
        return;
    auto pending = std::move(mPending);
    mPending.clear();
    for (const auto& [id, data] : pending)
        receiver->ReceiveMessage(id, data.empty() ? nullptr : data.data());
    if (!mBatch.empty())
    {
        auto batch = std::move(mBatch);
        mBatch.clear();
        const Batch pair {static_cast<int64_t>(batch.size() / kRecordSize), batch.data()};
        receiver->ReceiveMessage(kBatch, &pair);
    }
}

void StandaloneHostNotifier::Notify(int32_t messageId, const void* data, std::size_t size)
{
    if (IStandaloneHostReceiver* listener = mListener.load())
    {
        listener->ReceiveMessage(messageId, data);
        return;
    }
    auto& entry = mPending[messageId];
    entry.clear();
    if (data != nullptr && size > 0)
        entry.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

void StandaloneHostNotifier::AddBatchRecord(const void* data, std::size_t size)
{
    const auto start = mBatch.size();
    mBatch.resize(start + kRecordSize, 0);
    if (data != nullptr)
        std::memcpy(mBatch.data() + start, data, std::min(size, kRecordSize));
}
} // namespace Korvane::WrapperLib
