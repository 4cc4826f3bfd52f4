#include "DeclarativeUI/AttributesMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Korvane::JuceKorvaneLib;

namespace
{
class Base : public AttributesHolder
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = [] {
            AttributesMap m("base");
            m.DefReadWrite("count", &Base::mCount, 3)
                .DefReadWrite("label", &Base::mLabel, std::string())
                .DefReadWrite("level", &Base::mLevel, 0.0)
                .DefReadWrite("tint", &Base::mTint, juce::Colour(0x00FFFFFFu))
                .DefNonCopyable("id", &Base::mId, std::string())
                .Def<Base>("flag", &Base::GetFlag, &Base::SetFlag, false)
                .DefReadWrite("mask", &Base::mMask, 0u);
            return m;
        }();
        return map;
    }
    bool GetFlag() const { return mFlag; }
    void SetFlag(bool value)
    {
        mFlag = value;
        ++mFlagSets;
    }

    int mCount = 3;
    std::string mLabel;
    float mLevel = 0.0f;
    juce::Colour mTint {0x00FFFFFFu};
    std::string mId;
    bool mFlag = false;
    int mFlagSets = 0;
    unsigned mMask = 0;
};

class Derived : public Base
{
public:
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = [this] {
            AttributesMap m("derived", this->Base::GetAttributesMap());
            // Replaces the base row: other type, other getter.
            m.Def<Derived>("label", [](const Derived& d) { return d.mCount * 2; }, [](Derived& d, int v) { d.mCount = v / 2; }, 0)
                .DefConstant("kind", AttributeValue(std::string("derived-kind")));
            return m;
        }();
        return map;
    }
};

void Write(AttributesHolder& holder, const std::string& name, const AttributeValue& value)
{
    holder.GetAttributesMap().GetAttribute(name).mSetter(holder, value);
}
AttributeValue Read(const AttributesHolder& holder, const std::string& name)
{
    return holder.GetAttributesMap().GetAttribute(name).mGetter(holder);
}
} // namespace

TEST(AttributesMap, MembersReadAndWriteWithTheirConversions)
{
    Base b;
    Write(b, "count", AttributeValue(12.7));
    EXPECT_EQ(b.mCount, 12);
    EXPECT_THROW(Write(b, "count", AttributeValue(std::string("12"))), std::invalid_argument);
    EXPECT_EQ(b.mCount, 12);
    Write(b, "label", AttributeValue(std::string("hello")));
    const AttributeValue label = Read(b, "label");
    EXPECT_EQ(label.GetKind(), AttributeValue::kStringRef);
    EXPECT_EQ(&label.AsString(), &b.mLabel);
    EXPECT_THROW(Write(b, "mask", AttributeValue(int64_t(-1))), std::out_of_range);
    Write(b, "tint", AttributeValue(juce::Colour(0xFF010203u)));
    EXPECT_EQ(b.mTint.getARGB(), 0xFF010203u);
    EXPECT_EQ(Read(b, "level").GetKind(), AttributeValue::kDouble);
    EXPECT_EQ(b.GetAttributesMap().GetAttribute("count").mType, AttributesMap::Int);
    EXPECT_EQ(b.GetAttributesMap().GetAttribute("mask").mType, AttributesMap::Unsigned);
    EXPECT_EQ(b.GetAttributesMap().GetAttribute("level").mType, AttributesMap::Floating);
}

TEST(AttributesMap, UnknownNamesThrowOutOfRangeWithTheName)
{
    Base b;
    try
    {
        b.GetAttributesMap().GetAttribute("");
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "attribute  not found.");
    }
    EXPECT_EQ(b.GetAttributesMap().Find("nothing"), nullptr);
}

TEST(AttributesMap, DerivedRowsReplaceBaseRowsAndCopiesKeepTheirOwnKeys)
{
    Derived d;
    const auto& map = d.GetAttributesMap();
    EXPECT_EQ(map.GetAttribute("label").mType, AttributesMap::Int);
    EXPECT_NE(map.Find("count"), nullptr);
    Write(d, "label", AttributeValue(int64_t(10)));
    EXPECT_EQ(d.mCount, 5);

    // A copy of a map must stay usable after the source map is gone.
    auto source = std::make_unique<AttributesMap>("temporary", d.GetAttributesMap());
    AttributesMap copy(*source);
    source.reset();
    for (const char* name : {"count", "label", "level", "tint", "id", "flag", "mask", "kind"})
        EXPECT_NE(copy.Find(name), nullptr) << name;
    EXPECT_EQ(copy.Size(), map.Size());
}

TEST(AttributesMap, ConstantsAnswerEveryHolderAndIgnoreWrites)
{
    Derived a, b;
    EXPECT_EQ(Read(a, "kind").AsString(), "derived-kind");
    EXPECT_EQ(Read(b, "kind").AsString(), "derived-kind");
    const auto& entry = a.GetAttributesMap().GetAttribute("kind");
    EXPECT_TRUE(entry.IsReadOnly());
    entry.mSetter(a, AttributeValue(std::string("other")));
    EXPECT_EQ(Read(a, "kind").AsString(), "derived-kind");
}

TEST(AttributesMap, CopyAttributesSkipsEqualValuesNonCopyableRowsAndTypeMismatches)
{
    Base source, destination;
    source.mCount = 9;
    source.mLabel = "copied";
    source.mId = "source-id";
    destination.mId = "destination-id";
    destination.CopyAttributesFrom(source);
    EXPECT_EQ(destination.mCount, 9);
    EXPECT_EQ(destination.mLabel, "copied");
    EXPECT_EQ(destination.mId, "destination-id");
    EXPECT_EQ(destination.mFlagSets, 0); // equal flags: no setter call

    Derived derived;
    derived.mLabel = "untouched";
    derived.mCount = 1;
    derived.CopyAttributesFrom(source); // "label" is Int in Derived, String in Base: skipped
    EXPECT_EQ(derived.mCount, 9);
    EXPECT_EQ(derived.mLabel, "untouched");
}
