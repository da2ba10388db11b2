/*
 * Tests UserDefaults against real files: how values are coerced, written, read back, and what
 * happens to a file that cannot be used. The fixture makes a new home folder and drops the shared
 * instance, so a test that needs a prepared file writes it before its first call to defaults().
 * Changes stay in memory until synchronize() or a delayed write on the main run loop stores them.
 * relaunch() discards that memory to show what reached the disk, and references obtained before it
 * are not used afterwards.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using fnd::UserDefaults;
using fnd::Value;

// Reads in binary so that contents can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorted because the order of a directory iterator is unspecified. A folder that does not exist
// throws instead of giving an empty list.
std::vector<std::string> folderContents(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test starts from an empty home folder and no defaults in memory.
class Defaults : public ::testing::Test {
protected:
    void SetUp() override {
        // The home comes first, so the instance created after the reset takes its path from the
        // new folder.
        test::makeFreshHome();
        UserDefaults::resetStandardForTesting();
    }
    void TearDown() override { UserDefaults::resetStandardForTesting(); }

    // Worked out at each call and not stored, because every test has its own home.
    static fs::path file() { return fnd::AppFolders::library() / "Preferences" / "nykter.plist"; }
    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // What a fresh launch of the app would read.
    static UserDefaults& relaunch() {
        // Nothing is synchronized first, so changes still waiting for their delayed write are
        // lost, just as when the process is killed.
        UserDefaults::resetStandardForTesting();
        return UserDefaults::standard();
    }
};

TEST_F(Defaults, AbsentKeysGiveNoneAndZero) {
    auto& d = defaults();
    EXPECT_EQ(d.path(), file());
    EXPECT_EQ(d.objectForKey("kHasSeenWarningKey"), std::nullopt);
    EXPECT_FALSE(d.boolForKey("kHasSeenWarningKey"));
    EXPECT_EQ(d.floatForKey("KWeightKey"), 0.0f);
    EXPECT_EQ(d.integerForKey("KWeightKey"), 0);
    EXPECT_EQ(d.doubleForKey("KWeightKey"), 0.0);
    EXPECT_EQ(d.stringForKey("KWeightKey"), std::nullopt);
    EXPECT_EQ(d.dictionaryForKey("kLastAddedDrinkDefaultsKey"), std::nullopt);
    // Creating the defaults and reading from them must not leave a file behind.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Defaults, ReadersCoerceStoredValuesLikeThePhone) {
    auto& d = defaults();
    d.setBool("yes", true);
    d.setFloat("weight", 70.5f);
    d.setInteger("type", 3);
    // Chosen because the word looks like a true value: a string is not interpreted, so the boolean
    // reader below still gives false.
    d.setObject("text", Value("YES"));
    d.setObject("memory", Value(Value::Dictionary{{"kKeyAmount", Value(50.0f)}}));

    EXPECT_TRUE(d.boolForKey("yes"));
    EXPECT_EQ(d.floatForKey("yes"), 1.0f);
    EXPECT_TRUE(d.boolForKey("weight"));
    // The fraction of 70.5 is dropped, while any non-zero number counts as true for the boolean
    // reader.
    EXPECT_EQ(d.integerForKey("weight"), 70);
    EXPECT_EQ(d.floatForKey("type"), 3.0f);
    // Not numbers: NO and 0.
    EXPECT_FALSE(d.boolForKey("text"));
    EXPECT_EQ(d.floatForKey("text"), 0.0f);
    EXPECT_FALSE(d.boolForKey("memory"));
    EXPECT_EQ(d.integerForKey("memory"), 0);
    // Typed readers give none for another type.
    EXPECT_EQ(d.stringForKey("text"), "YES");
    EXPECT_EQ(d.stringForKey("weight"), std::nullopt);
    EXPECT_EQ(d.dictionaryForKey("text"), std::nullopt);
    ASSERT_TRUE(d.dictionaryForKey("memory").has_value());
    EXPECT_EQ(d.dictionaryForKey("memory")->at("kKeyAmount").floatValue(), 50.0f);

    d.removeObjectForKey("yes");
    EXPECT_EQ(d.objectForKey("yes"), std::nullopt);
}

TEST_F(Defaults, EveryKindOfValueSurvivesAWriteAndARelaunch) {
    // 1.7 has no exact binary form, so the text in the file needs enough digits to lead back to
    // the same bits.
    const float height = 1.7f;
    const Value::Dictionary memory{
        {"kLastAddedDrinkType", Value(3)},
        {"kLastAddedDrinkAmount", Value(50.0f)},
        {"kLastAddedDrinkAlcholContent", Value(0.045f)},
        {"nested", Value(Value::Array{Value(true), Value("två"), Value(Value::Dictionary{{"x", Value(-1)}})})},
    };
    {
        auto& d = defaults();
        d.setBool("kMaleKey", true);
        d.setBool("kHasSeenTurnPhoneMessage", false);
        d.setFloat("kLengthKey", height);
        d.setFloat("KWeightKey", 70.0f);
        // The smallest positive float, which a fixed number of decimals would turn into zero.
        d.setFloat("tiny", std::numeric_limits<float>::denorm_min());
        d.setDouble("double", 0.1);
        d.setInteger("negative", -42);
        // This value needs 63 bits, more than a double holds exactly, so an integer that passed
        // through a double on the way would come back changed.
        d.setInteger("big", std::numeric_limits<std::int64_t>::max());
        // Markup characters and quotes have to be escaped in the XML, and the non-ASCII letters
        // must survive the encoding.
        d.setObject("text", Value("<ÅLDER> & \"ölglas\""));
        d.setObject("when", Value(fnd::Date(820411200.75)));
        d.setObject("kLastAddedDrinkDefaultsKey", Value(memory));
        d.setObject("odd key <&>", Value(1));
        EXPECT_TRUE(d.synchronize());
    }
    std::string xml = readFile(file());
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the file begins with the XML declaration.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_NE(xml.find("<key>kLengthKey</key>"), std::string::npos);
    EXPECT_NE(xml.find("<real>"), std::string::npos);

    auto& d = relaunch();
    EXPECT_TRUE(d.boolForKey("kMaleKey"));
    // The type is checked as well, since a stored integer 1 would also read as true.
    EXPECT_EQ(d.objectForKey("kMaleKey")->type(), Value::Type::Bool);
    EXPECT_EQ(d.objectForKey("kHasSeenTurnPhoneMessage"), Value(false));
    // A float comes back as the very same float.
    float back = d.floatForKey("kLengthKey");
    EXPECT_EQ(std::memcmp(&back, &height, sizeof back), 0) << back;
    EXPECT_EQ(d.floatForKey("KWeightKey"), 70.0f);
    EXPECT_EQ(d.floatForKey("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(d.doubleForKey("double"), 0.1);
    EXPECT_EQ(d.integerForKey("negative"), -42);
    EXPECT_EQ(d.objectForKey("negative")->type(), Value::Type::Integer);
    EXPECT_EQ(d.integerForKey("big"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(d.stringForKey("text"), "<ÅLDER> & \"ölglas\"");
    EXPECT_EQ(d.objectForKey("when")->date(), fnd::Date(820411200.0));  // whole seconds
    ASSERT_TRUE(d.dictionaryForKey("kLastAddedDrinkDefaultsKey").has_value());
    EXPECT_EQ(Value(*d.dictionaryForKey("kLastAddedDrinkDefaultsKey")), Value(memory));
    EXPECT_EQ(d.dictionaryForKey("kLastAddedDrinkDefaultsKey")->at("kLastAddedDrinkAlcholContent").floatValue(),
              0.045f);
    EXPECT_EQ(d.integerForKey("odd key <&>"), 1);
}

TEST_F(Defaults, AChangeIsWrittenBySelfShortlyAfterwards) {
    auto& d = defaults();
    d.setFloat("KWeightKey", 82.0f);
    test::runFor(0.5);
    // The write is due 1.0 s after the first change. If this one restarted the delay, it would
    // move to 1.5; instead there is no file at 0.99 and there is one at 1.01.
    d.setFloat("KAgeKey", 30.0f);  // a second change does not put the write off
    test::runFor(0.49);
    EXPECT_FALSE(fs::exists(file()));
    test::runFor(0.02);
    ASSERT_TRUE(fs::exists(file()));

    auto& again = relaunch();
    EXPECT_EQ(again.floatForKey("KWeightKey"), 82.0f);
    EXPECT_EQ(again.floatForKey("KAgeKey"), 30.0f);

    // The next change starts a new delay; a removal counts as a change.
    again.removeObjectForKey("KAgeKey");
    test::runFor(1.0);
    EXPECT_EQ(relaunch().objectForKey("KAgeKey"), std::nullopt);
    EXPECT_EQ(UserDefaults::standard().floatForKey("KWeightKey"), 82.0f);
}

TEST_F(Defaults, TheDelayedWriteIsScheduledAgainAfterTheLoopWasCleared) {
    defaults().setFloat("KWeightKey", 60.0f);
    fnd::RunLoop::main().reset();  // drops the pending write, as between two tests
    // The store must notice that its scheduled write is gone. If it merely remembered having
    // scheduled one, 61 would never reach the file.
    defaults().setFloat("KWeightKey", 61.0f);
    test::runFor(1.0);
    EXPECT_EQ(relaunch().floatForKey("KWeightKey"), 61.0f);
}

TEST_F(Defaults, ChangesNotYetWrittenAreLostWithTheProcessButSynchronizeKeepsThem) {
    defaults().setBool("kHasSeenWarningKey", true);
    // The clock has not moved since the change, so the delayed write had no chance to run.
    EXPECT_FALSE(relaunch().boolForKey("kHasSeenWarningKey"));  // killed before the delayed write

    defaults().setBool("kHasSeenWarningKey", true);
    EXPECT_TRUE(defaults().synchronize());  // what the host does at background and termination
    EXPECT_TRUE(relaunch().boolForKey("kHasSeenWarningKey"));
}

TEST_F(Defaults, AWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    // A temporary file left by a crash in the middle of a write is never read, and is
    // replaced by the next write.
    fs::create_directories(file().parent_path());
    fs::path stale = file();
    // Appending with += extends the file name itself, where / would have made a path below it.
    stale += ".tmp";
    std::ofstream(stale) << "<?xml half written";
    auto& d = defaults();
    // Long first and short second: writing the second over the first in place could leave old text
    // behind it.
    d.setObject("text", Value(std::string(100000, 'x')));
    ASSERT_TRUE(d.synchronize());
    d.setObject("text", Value("short"));
    ASSERT_TRUE(d.synchronize());
    // Both the stale temporary file and those of the two writes must be gone, leaving the finished
    // file alone in the folder.
    EXPECT_EQ(folderContents(file().parent_path()), std::vector<std::string>{"nykter.plist"});
    EXPECT_EQ(relaunch().stringForKey("text"), "short");
    EXPECT_TRUE(UserDefaults::standard().synchronize());  // nothing to write
}

TEST_F(Defaults, AFailedWriteIsLoggedOnceAndTheChangesStayPending) {
    // An ordinary file stands where a folder is needed, so creating anything below it fails even
    // for root.
    fs::path blocker = test::home() / "not-a-folder";
    std::ofstream(blocker) << "x";
    fnd::LogCapture log;
    {
        // A separate instance with its own path, not the shared one. The block ends its life
        // before the log is counted, so lines written during destruction would be counted too.
        UserDefaults d(blocker / "Preferences" / "nykter.plist");
        d.setFloat("KWeightKey", 70.0f);
        EXPECT_FALSE(d.synchronize());
        // Gives the delayed write time to be tried and to fail, between the two explicit attempts.
        test::runFor(5.0);
        d.setFloat("KWeightKey", 71.0f);
        test::runFor(5.0);
        EXPECT_FALSE(d.synchronize());
        // A failed write must not cost the value in memory, and synchronize() keeps returning
        // false while the change is unsaved.
        EXPECT_EQ(d.floatForKey("KWeightKey"), 71.0f);
    }
    // One line covers both failed synchronize() calls and whatever the loop tried in between.
    EXPECT_EQ(log.matching("not written").size(), 1u);
}

// One kind of unusable file: a label that becomes part of the test's name, and the raw contents to
// put in place.
struct Damage {
    const char* what;
    std::string contents;
};

// Adds a parameter to the fixture, so each kind of damage runs as its own test with its own home.
class DamagedDefaults : public Defaults, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedDefaults, AreMovedAsideLoggedOnceAndTheAppStartsEmpty) {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << GetParam().contents;

    fnd::LogCapture log;
    // The file is in place and the log capture is active before this first access, so the single
    // line expected below is the one about the damage.
    auto& d = defaults();
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("nykter.plist.damaged-1"), std::string::npos) << log.lines()[0];

    fs::path aside = file();
    aside += ".damaged-1";
    // The damaged contents are kept unchanged under the new name, and the original name is free
    // for the next write.
    EXPECT_EQ(readFile(aside), GetParam().contents);
    EXPECT_FALSE(fs::exists(file()));

    // The app goes on: new values are written to a new file, the damaged one is kept.
    d.setBool("kHasSeenWarningKey", true);
    ASSERT_TRUE(d.synchronize());
    EXPECT_TRUE(relaunch().boolForKey("kHasSeenWarningKey"));
    EXPECT_EQ(readFile(aside), GetParam().contents);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDefaults,
    ::testing::Values(Damage{"garbage", "\x01\x02 this is not a property list"},
                      Damage{"empty", ""},
                      Damage{"truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                          "\t<key>KWeightKey</key>\n\t<real>70"},
                      Damage{"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
                                                 "<integer>1</integer></array></plist>"}),
    [](const auto& info) {
        std::string n = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in these names, so "not a
        // dictionary" becomes "not_a_dictionary".
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Another program may have written the file in the binary form: it is read as it is, and
// the next write turns it into XML.
TEST_F(Defaults, ABinaryPropertyListIsReadAndWrittenBackAsXml) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "kHasSeenWarningKey", plist_new_bool(1));
    plist_dict_set_item(root, "kMaleKey", plist_new_bool(0));
    plist_dict_set_item(root, "KWeightKey", plist_new_real(63.5));
    plist_dict_set_item(root, "kLengthKey", plist_new_real(1.72));
    plist_t last = plist_new_dict();
    plist_dict_set_item(last, "kLastAddedDrinkType", plist_new_uint(2));
    // The dictionary takes ownership of the nodes put into it, so freeing root later also frees
    // last.
    plist_dict_set_item(root, "kLastAddedDrinkDefaultsKey", last);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    // The binary form goes into a buffer of its own, which is why the tree can be freed before the
    // bytes are written and why the buffer needs its own release.
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    ASSERT_NE(bytes, nullptr);
    fs::create_directories(file().parent_path());
    // The length is passed explicitly because binary data may contain zero bytes.
    std::ofstream(file(), std::ios::binary).write(bytes, length);
    plist_to_bin_free(bytes);

    fnd::LogCapture log;
    auto& d = defaults();
    // A silent log means the binary form is accepted as it is and not treated as damage. The
    // folder check below confirms that no copy was moved aside.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(d.boolForKey("kHasSeenWarningKey"));
    EXPECT_EQ(d.objectForKey("kMaleKey"), Value(false));
    EXPECT_EQ(d.floatForKey("KWeightKey"), 63.5f);
    EXPECT_EQ(d.doubleForKey("kLengthKey"), 1.72);
    ASSERT_TRUE(d.dictionaryForKey("kLastAddedDrinkDefaultsKey"));
    EXPECT_EQ(d.dictionaryForKey("kLastAddedDrinkDefaultsKey")->at("kLastAddedDrinkType").integerValue(), 2);
    EXPECT_EQ(folderContents(file().parent_path()), std::vector<std::string>{"nykter.plist"});

    d.setFloat("KAgeKey", 30.0f);
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(readFile(file()).rfind("<?xml", 0), 0u);
    auto& again = relaunch();
    // This value came from the binary file and was never set here, so the conversion carried over
    // old entries along with the new one.
    EXPECT_EQ(again.floatForKey("KWeightKey"), 63.5f);
    EXPECT_EQ(again.floatForKey("KAgeKey"), 30.0f);
}

// libplist's binary reader takes a key with a zero byte inside ("\u00e9\0b" here, stored as
// UTF-16) and then aborted the process when the key was asked for; read through its XML
// text, the file is read as it is.
TEST_F(Defaults, ABinaryPropertyListWithAZeroByteInAKeyIsReadWithoutEndingTheApp) {
    // The explicit length of 78 is needed because the data contains zero bytes, and a string built
    // from the pointer alone would end at the first of them.
    const std::string bytes("bplist00\xd2\x01\x02\x03\x04\x5aKWeightKey\x63\x00\xe9\x00\x00\x00\x62\x23\x40\x51"
                            "\x80\x00\x00\x00\x00\x00\x09\x08\x0d\x18\x1f\x28\x00\x00\x00\x00\x00\x00\x01"
                            "\x01\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                            "\x00\x00\x00\x00\x00\x29",
                            78);
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << bytes;
    fnd::LogCapture log;
    auto& d = defaults();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(d.floatForKey("KWeightKey"), 70.0f);
    // The key is what comes before the zero byte.
    EXPECT_TRUE(d.boolForKey("\u00e9"));
    // Both entries are kept: shortening the key does not drop its value.
    EXPECT_EQ(d.dictionaryRepresentation().size(), 2u);
}

TEST_F(Defaults, AnEarlierDamagedCopyIsNeverOverwritten) {
    fs::create_directories(file().parent_path());
    fs::path first = file();
    first += ".damaged-1";
    std::ofstream(first) << "older damage";
    std::ofstream(file()) << "newer damage";
    fnd::LogCapture log;
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
    // The first number is already taken, so the newly damaged file gets the next one and both
    // contents survive.
    fs::path second = file();
    second += ".damaged-2";
    EXPECT_EQ(readFile(first), "older damage");
    EXPECT_EQ(readFile(second), "newer damage");
    EXPECT_EQ(log.matching("damaged-2").size(), 1u);
}

TEST_F(Defaults, AnUnreadableFileIsMovedAside) {
    fs::path aside = file();
    aside += ".damaged-1";
    {
        // Something that opens but cannot be read as a file.
        fs::create_directories(file() / "inside");
        fnd::LogCapture log;
        EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
        EXPECT_EQ(log.matching("cannot be read").size(), 1u);
        EXPECT_TRUE(fs::is_directory(aside / "inside"));
    }
    if (geteuid() == 0) return;  // root reads every file
    // Drops the instance that met the folder, so that the file prepared next is read by a new one.
    relaunch();
    std::ofstream(file()) << "<plist/>";
    // Takes away the right to read the file. Moving it still works, since renaming depends on the
    // rights of the folder around it.
    fs::permissions(file(), fs::perms::none);
    fnd::LogCapture log;
    EXPECT_TRUE(relaunch().dictionaryRepresentation().empty());
    EXPECT_EQ(log.matching("cannot be read").size(), 1u);
    fs::path second = file();
    // The folder moved aside in the first half already holds number 1.
    second += ".damaged-2";
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(Defaults, UnsupportedEntriesAreLeftOutAndTheRestIsKept) {
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "<key>KWeightKey</key><real>72.5</real>\n"
                             "<key>blob</key><data>AAEC</data>\n"
                             "</dict>\n</plist>\n";
    fnd::LogCapture log;
    auto& d = defaults();
    EXPECT_EQ(d.floatForKey("KWeightKey"), 72.5f);
    // The data entry cannot be represented, so it reads as absent and is reported once.
    EXPECT_EQ(d.objectForKey("blob"), std::nullopt);
    EXPECT_EQ(log.matching("unsupported").size(), 1u);
    // One unsupported entry does not make the file damaged, so it stays in its place.
    EXPECT_TRUE(fs::exists(file()));
}

}  // namespace
