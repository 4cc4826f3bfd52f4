#include "CException.h"
#include "CSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Korvane::CException;
using Korvane::FileNameFromPath;

TEST(CException, WhatIsMessageThenLocationAndLine)
{
    struct Case { const char* message; const char* location; int line; const char* expected; };
    const Case cases[] = {
        {"abc", "Loader", 12, "abc(Loader:12)"},
        {"", "Loader", 12, "(Loader:12)"},
        {"abc", "Loader", -1, "abc(Loader:-1)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CException(c.message, c.location, c.line).what(), c.expected);
}

TEST(FileNameFromPath, AnswersTextBehindLastSeparator)
{
    EXPECT_STREQ(FileNameFromPath("/a/b/c.txt", "/", 1), "c.txt");
    EXPECT_STREQ(FileNameFromPath("c.txt", "/", 1), "c.txt");
    EXPECT_STREQ(FileNameFromPath("/a/b/", "/", 1), "");
    EXPECT_STREQ(FileNameFromPath("A::B::Run", ":", 1), "Run");
    EXPECT_STREQ(FileNameFromPath("/a/b", "/", 0), "/a/b");
}

namespace
{
std::atomic<int> gConstructed {0};
struct Counted : CSingleton<Counted>
{
    Counted() { ++gConstructed; }
};

std::atomic<int> gRefConstructed {0};
std::atomic<int> gRefDestroyed {0};
struct RefCounted : CRefCountedSingleton<RefCounted>
{
    RefCounted() { ++gRefConstructed; }
    ~RefCounted() override { ++gRefDestroyed; }
};
} // namespace

TEST(CSingleton, RacingFirstCallersCreateOneObject)
{
    Counted::DestroyInstance();
    gConstructed = 0;
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = Counted::GetInstance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(gConstructed.load(), 1);
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    Counted::DestroyInstance();
    EXPECT_FALSE(Counted::IsCreated());
}

TEST(CRefCountedSingleton, LivesFromFirstToLastReference)
{
    gRefConstructed = 0;
    gRefDestroyed = 0;
    {
        auto first = std::make_unique<RefCounted::Ref>();
        {
            RefCounted::Ref second;
            EXPECT_EQ(gRefConstructed.load(), 1);
            first.reset();
            EXPECT_EQ(gRefDestroyed.load(), 0);
        }
        EXPECT_EQ(gRefDestroyed.load(), 1);
    }
    RefCounted::Ref third;
    EXPECT_EQ(gRefConstructed.load(), 2);
}

TEST(CRefCountedSingleton, DeferredRefTakesOneReferenceOnFirstUse)
{
    const auto before = RefCounted::GetReferenceCount();
    {
        RefCounted::DeferredRef unused;
        EXPECT_EQ(RefCounted::GetReferenceCount(), before);
    }
    {
        RefCounted::DeferredRef used;
        used.Get();
        used.Get();
        EXPECT_EQ(RefCounted::GetReferenceCount(), before + 1);
    }
    EXPECT_EQ(RefCounted::GetReferenceCount(), before);
}
