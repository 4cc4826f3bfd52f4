#include "portable_binary_iarchive.h"
#include "portable_binary_oarchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <streambuf>

using Korvane::portable_binary_iarchive;
using Korvane::portable_binary_iarchive_exception;
using Korvane::portable_binary_oarchive;
using Korvane::portable_binary_oarchive_exception;

namespace
{
/// The shape of the sample records of presets: a 256-byte path, one 64-bit and two 32-bit integers.
struct SampleRecord
{
    char path[256] {};
    int64_t pathLength = 0;
    int32_t a = 0;
    int32_t b = 0;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& path;
        archive& pathLength;
        archive& a;
        archive& b;
    }

    static SampleRecord Make(const char* text, int32_t a, int32_t b)
    {
        SampleRecord record;
        std::strncpy(record.path, text, sizeof record.path - 1);
        record.pathLength = static_cast<int64_t>(std::strlen(record.path));
        record.a = a;
        record.b = b;
        return record;
    }
    bool operator==(const SampleRecord& o) const
    {
        return std::memcmp(path, o.path, sizeof path) == 0 && pathLength == o.pathLength && a == o.a && b == o.b;
    }
};

struct Shape
{
    virtual ~Shape() = default;
    std::string name;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& name;
    }
};

struct Circle : Shape
{
    double radius = 0;
    std::vector<int16_t> marks;
    std::map<std::string, uint64_t> counts;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& boost::serialization::base_object<Shape>(*this);
        archive& radius;
        archive& marks;
        archive& counts;
    }
};

template <class T>
std::string Save(const T& value, unsigned int flags = 0)
{
    std::ostringstream out;
    {
        portable_binary_oarchive archive(out, flags);
        archive << value;
    }
    return out.str();
}

template <class T>
T Load(const std::string& bytes, unsigned int flags = 0)
{
    std::istringstream in(bytes);
    portable_binary_iarchive archive(in, flags);
    T value {};
    archive >> value;
    return value;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text.push_back(static_cast<char>(v));
    return text;
}

std::string Header(int version, int flagsByte)
{
    return Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, version, flagsByte});
}

const int kThisVersion = static_cast<uint16_t>(boost::archive::BOOST_ARCHIVE_VERSION());

/// A stream buffer that takes nothing.
class RefusingBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};
} // namespace

BOOST_CLASS_EXPORT(Circle)

TEST(PortableBinaryArchive, HeaderCarriesSignatureVersionAndByteOrder)
{
    std::ostringstream out;
    {
        portable_binary_oarchive archive(out);
    }
    EXPECT_EQ(out.str(), Header(kThisVersion, 0x00));
    EXPECT_EQ(Save(int32_t(0), boost::archive::no_header | Korvane::endian_big).substr(0, 1), Bytes({0x40}));
    EXPECT_EQ(Save(int32_t(0), boost::archive::no_header | Korvane::endian_little).substr(0, 1), Bytes({0x80}));
}

TEST(PortableBinaryArchive, IntegersAreEncodedBySignificantBytes)
{
    const unsigned int raw = boost::archive::no_header;
    const std::string le = Bytes({0x00});
    struct Case
    {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {Save(int16_t(0), raw), le + Bytes({0x00})},
        {Save(uint64_t(0), raw), le + Bytes({0x00})},
        {Save(int32_t(300), raw), le + Bytes({0x02, 0x2C, 0x01})},
        {Save(int32_t(-1), raw), le + Bytes({0xFF, 0x01})},
        {Save(int64_t(255), raw), le + Bytes({0x01, 0xFF})},
        {Save(uint16_t(256), raw), le + Bytes({0x02, 0x00, 0x01})},
        {Save(std::numeric_limits<int64_t>::max(), raw),
         le + Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {Save(std::numeric_limits<int64_t>::min(), raw),
         le + Bytes({0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80})},
        {Save(std::numeric_limits<uint64_t>::max(), raw),
         le + Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {Save(int32_t(300), raw | Korvane::endian_big), Bytes({0x40, 0x02, 0x01, 0x2C})},
        {Save('A', raw), le + "A"},
        {Save(std::string("hi"), raw), le + Bytes({0x01, 0x02}) + "hi"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].bytes, cases[i].expected) << "case " << i;
}

TEST(PortableBinaryArchive, ValuesReadBackInEveryByteOrder)
{
    for (unsigned int flags : {0u, unsigned(Korvane::endian_big), unsigned(Korvane::endian_little)})
    {
        // The reader is built without flags: the stream's flags byte carries the order.
        EXPECT_EQ(Load<int64_t>(Save(std::numeric_limits<int64_t>::min(), flags)), std::numeric_limits<int64_t>::min());
        EXPECT_EQ(Load<int64_t>(Save(std::numeric_limits<int64_t>::max(), flags)), std::numeric_limits<int64_t>::max());
        EXPECT_EQ(Load<uint64_t>(Save(std::numeric_limits<uint64_t>::max(), flags)),
                  std::numeric_limits<uint64_t>::max());
        EXPECT_EQ(Load<int16_t>(Save(int16_t(-12345), flags)), -12345);
        EXPECT_EQ(Load<uint32_t>(Save(uint32_t(0xDEADBEEF), flags)), 0xDEADBEEFu);
        EXPECT_EQ(Load<bool>(Save(true, flags)), true);
        EXPECT_EQ(Load<double>(Save(2.5, flags)), 2.5);
        EXPECT_EQ(Load<std::string>(Save(std::string(70000, 'x'), flags)), std::string(70000, 'x'));

        const SampleRecord record = SampleRecord::Make("/Samples/Pads/Warm Pad.wav", -1, 44100);
        EXPECT_TRUE(Load<SampleRecord>(Save(record, flags)) == record);
    }
    const std::string raw = Save(int32_t(77), boost::archive::no_header);
    EXPECT_EQ(Load<int32_t>(raw, boost::archive::no_header), 77);
}

// What the archive writes must read back with the same code, whatever boost version wrote it.
TEST(PortableBinaryArchive, RecordsOfOlderLibraryVersionsStayReadable)
{
    const SampleRecord record = SampleRecord::Make("/User/Kick.aif", 3, 4);
    std::string bytes = Save(record);
    ASSERT_EQ(bytes.substr(0, 27), Header(kThisVersion, 0x00));
    EXPECT_TRUE(Load<SampleRecord>(bytes) == record);

    // A stored record of library version 10 reads the same.
    bytes[25] = 0x0A;
    EXPECT_TRUE(Load<SampleRecord>(bytes) == record);

    // A version newer than this build's is refused.
    bytes.replace(24, 2, Bytes({0x02, 0x00, 0x7F}));
    try
    {
        Load<SampleRecord>(bytes);
        ADD_FAILURE() << "a newer version was accepted";
    }
    catch (const boost::archive::archive_exception& e)
    {
        EXPECT_EQ(e.code, boost::archive::archive_exception::unsupported_version);
    }
}

TEST(PortableBinaryArchive, ObjectsThroughTheFrameworkRoundTrip)
{
    auto circle = std::make_shared<Circle>();
    circle->name = "round";
    circle->radius = 1.25;
    circle->marks = {-300, 0, 7, 32767};
    circle->counts = {{"a", 1}, {"big", std::numeric_limits<uint64_t>::max()}};
    const std::shared_ptr<Shape> shape = circle;
    const std::vector<std::shared_ptr<Shape>> shapes = {shape, shape};

    for (unsigned int flags : {0u, unsigned(Korvane::endian_big)})
    {
        const auto back = Load<std::vector<std::shared_ptr<Shape>>>(Save(shapes, flags));
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0], back[1]) << "object tracking keeps one object";
        const auto* loaded = dynamic_cast<const Circle*>(back[0].get());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->name, "round");
        EXPECT_EQ(loaded->radius, 1.25);
        EXPECT_EQ(loaded->marks, circle->marks);
        EXPECT_EQ(loaded->counts, circle->counts);
    }
}

TEST(PortableBinaryArchive, IntegersWiderThanTheFieldAreRefused)
{
    EXPECT_EQ(Load<int16_t>(Save(int64_t(32000))), 32000);
    EXPECT_EQ(Load<int16_t>(Save(int64_t(-600))), -600);
    try
    {
        Load<int16_t>(Save(int64_t(70000)));
        ADD_FAILURE() << "a 3-byte integer was read into 16 bits";
    }
    catch (const portable_binary_iarchive_exception& e)
    {
        EXPECT_STREQ(e.what(), "integer cannot be represented");
    }
    // A size byte beyond 8 is refused for every width.
    EXPECT_THROW(Load<int64_t>(Header(kThisVersion, 0) + Bytes({0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9})),
                 portable_binary_iarchive_exception);
}

TEST(PortableBinaryArchive, ForeignOrDamagedStreamsAreRefused)
{
    for (const std::string& bytes : {std::string("this is a preset file, not an archive"), std::string(),
                                     Bytes({0x01, 0x16}) + "serialization::archivX" + Bytes({0x01, 0x0A, 0x00}),
                                     Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})})
    {
        try
        {
            Load<int32_t>(bytes);
            ADD_FAILURE() << "accepted: " << bytes;
        }
        catch (const boost::archive::archive_exception& e)
        {
            EXPECT_EQ(e.code, boost::archive::archive_exception::invalid_signature) << bytes;
        }
    }

    // Every truncation of a record fails with an exception, nothing is read past the end.
    const std::string good = Save(SampleRecord::Make("/x.wav", 1, 2));
    for (std::size_t length = 27; length < good.size(); ++length)
        EXPECT_THROW(Load<SampleRecord>(good.substr(0, length)), boost::archive::archive_exception) << length;

    // A damaged string length fails at the end of the stream instead of allocating it.
    EXPECT_THROW(Load<std::string>(Header(kThisVersion, 0) + Bytes({0x08, 0, 0, 0, 0, 0, 0, 0, 0x40}) + "abc"),
                 boost::archive::archive_exception);
}

TEST(PortableBinaryArchive, WriterRefusesConflictingFlagsAndFailingStreams)
{
    std::ostringstream out;
    try
    {
        portable_binary_oarchive archive(out, Korvane::endian_big | Korvane::endian_little);
        ADD_FAILURE() << "both byte orders were accepted";
    }
    catch (const portable_binary_oarchive_exception& e)
    {
        EXPECT_STREQ(e.what(), "cannot be both big and little endian");
    }

    RefusingBuffer buffer;
    std::ostream refusing(&buffer);
    try
    {
        portable_binary_oarchive archive(refusing);
        ADD_FAILURE() << "a refused write went unnoticed";
    }
    catch (const boost::archive::archive_exception& e)
    {
        EXPECT_EQ(e.code, boost::archive::archive_exception::output_stream_error);
    }
}
