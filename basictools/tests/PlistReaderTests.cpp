#include "PlistReader.h"
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Korvane::PlistReader;
using XmlTestSupport::TemporaryFolder;
using XmlTestSupport::WriteText;

namespace
{
const char* const kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleVersion</key>
	<string>1.4.2</string>
	<key>Count</key>
	<integer>3</integer>
	<key>Empty</key>
	<string></string>
	<key>Amp</key>
	<string>a &amp; b</string>
	<key>Twice</key>
	<string>first</string>
	<key>Twice</key>
	<string>second</string>
	<key>Nested</key>
	<dict><key>Inner</key><string>x</string></dict>
	<key>Last</key>
</dict>
</plist>
)";
} // namespace

TEST(PlistReader, ReadsStringsOfTheTopLevelDictionary)
{
    TemporaryFolder folder;
    WriteText(folder.File("Info.plist"), kInfoPlist);
    PlistReader reader(folder.File("Info.plist"));
    ASSERT_TRUE(reader.HasDictionary());
    EXPECT_EQ(reader.GetString("CFBundleVersion"), "1.4.2");
    EXPECT_EQ(reader.GetString("Empty"), "");
    EXPECT_EQ(reader.GetString("Amp"), "a & b");
    EXPECT_EQ(reader.GetString("Twice"), "first");
    EXPECT_EQ(reader.GetStringOrDefault("CFBundleVersion", "d"), "1.4.2");

    struct Missing { const char* key; bool notString; };
    for (const Missing& m : {Missing {"Count", true}, Missing {"Nested", true}, Missing {"Inner", false},
                             Missing {"Last", false}, Missing {" CFBundleVersion", false},
                             Missing {"cfbundleversion", false}})
    {
        EXPECT_EQ(reader.GetStringOrDefault(m.key, "dflt"), "dflt") << m.key;
        try
        {
            reader.GetString(m.key);
            ADD_FAILURE() << m.key;
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_TRUE(m.notString) << m.key;
            EXPECT_EQ(std::string(error.what()), std::string(m.key) + " is not a string");
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_FALSE(m.notString) << m.key;
            EXPECT_EQ(std::string(error.what()), std::string(m.key) + " not found");
        }
    }
}

TEST(PlistReader, FilesWithoutDictionaryGiveDefaults)
{
    TemporaryFolder folder;
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"bare-dict.plist", "<dict><key>K</key><string>v</string></dict>"},
        {"second-plist.plist", "<plist/><plist><dict><key>K</key><string>v</string></dict></plist>"},
        {"malformed.plist", "<plist><dict><key>K</key><string>v</string></dict>"},
        {"empty.plist", ""},
    };
    for (const auto& c : cases)
    {
        WriteText(folder.File(c.name), c.text);
        PlistReader reader(folder.File(c.name));
        EXPECT_FALSE(reader.HasDictionary()) << c.name;
        EXPECT_EQ(reader.GetStringOrDefault("K", "d"), "d") << c.name;
        EXPECT_THROW(reader.GetString("K"), std::out_of_range) << c.name;
    }
    EXPECT_FALSE(PlistReader(folder.File("missing.plist")).HasDictionary());
}
