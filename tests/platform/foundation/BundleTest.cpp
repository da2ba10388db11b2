/*
 * Checks how a resource name and an optional type are turned into a path in the resources folder.
 * The fixture builds a small tree of files, points the shared main bundle at it, and restores the
 * old folder afterwards. The lookup cases run from one table, where a null result means that
 * nothing may be found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using fnd::Bundle;

class BundleLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // The old path has to be read before setResourcesPath replaces it, because TearDown hands
        // it back to the same shared bundle.
        previous_ = Bundle::main().resourcesPath();
        root_ = test::home() / "bundle-resources";
        // klick.caf exists both at the top and in sounds, so a lookup that searched subfolders
        // first would return the wrong one. Each file holds its own relative path as text.
        for (const char* file : {"klick.caf", "sounds/menyval.wav.caf", "sounds/klick.caf", "images/glass@2x.png",
                                 "interfaces/MainWindow.json", "a/b/deep.txt"}) {
            fs::create_directories((root_ / file).parent_path());
            std::ofstream(root_ / file) << file;
        }
        // A folder with a file's name, to show that existing on disk is not enough to be found.
        fs::create_directories(root_ / "images" / "folder.png");
        std::ofstream(root_.parent_path() / "secret.txt") << "outside";
        Bundle::main().setResourcesPath(root_);
    }
    void TearDown() override {
        Bundle::main().setResourcesPath(previous_);
        fs::remove_all(root_);
    }
    fs::path previous_;
    fs::path root_;
};

TEST_F(BundleLookup, FindsResourcesByNameAndType) {
    struct Case {
        const char* name;
        const char* type;
        const char* found;  // relative to the resources folder; nullptr: none
    };
    const Case cases[] = {
        {"klick", "caf", "klick.caf"},                         // the top folder comes first
        {"menyval.wav.caf", "", "sounds/menyval.wav.caf"},     // double extension, no type
        {"menyval.wav", "caf", "sounds/menyval.wav.caf"},
        {"sounds/menyval.wav", "caf", "sounds/menyval.wav.caf"},  // name with a subfolder
        {"glass@2x", "png", "images/glass@2x.png"},
        {"MainWindow", "json", "interfaces/MainWindow.json"},
        {"missing", "caf", nullptr},
        {"menyval", "caf", nullptr},
        {"folder", "png", nullptr},  // folders are not resources
        {"deep", "txt", nullptr},    // only one level of subfolders is searched
        {"a/b/deep", "txt", "a/b/deep.txt"},
        {"", "", nullptr},
        {"../secret", "txt", nullptr},           // never outside the bundle
        {"sounds/../../secret.txt", "", nullptr},
        {"sounds/../klick", "caf", nullptr},
        {"/etc/hostname", "", nullptr},
    };
    for (const auto& c : cases) {
        auto path = Bundle::main().pathForResource(c.name, c.type);
        if (c.found) {
            ASSERT_TRUE(path.has_value()) << c.name << " . " << c.type;
            EXPECT_EQ(*path, root_ / c.found) << c.name << " . " << c.type;
        } else {
            // The streamed text is evaluated only when the check fails, which is when path holds a
            // value, so it is not dereferenced while empty.
            EXPECT_FALSE(path.has_value()) << c.name << " . " << c.type << " gave " << path->string();
        }
    }
}

TEST_F(BundleLookup, NothingIsFoundInAMissingResourcesFolder) {
    // This folder is never created, so the search has to cope with a missing root and give no
    // result.
    Bundle::main().setResourcesPath(root_ / "nowhere");
    EXPECT_FALSE(Bundle::main().pathForResource("klick", "caf").has_value());
}

}  // namespace
