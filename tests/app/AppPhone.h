#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "kit/WindowOverlay.h"
#include "platform/audio/SoundRecorder.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/services/Analytics.h"
#include "platform/store/CoreData.h"
#include "tests/support/TestEnv.h"

namespace apptest {

// The phone as it comes out of the box: a fresh home (no store, no defaults), the app
// about to be launched from its main interface file.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::closeDefaultStore();
        test::makeFreshHome();
        fnd::UserDefaults::resetStandardForTesting();
        WindowOverlay::resetSingleton();
    }
    void TearDown() override {
        WindowOverlay::resetSingleton();
        store::closeDefaultStore();
    }

    // The first-start flow was completed on an earlier start (or not, or never).
    static void setHasSeenWarning(std::optional<bool> seen) {
        auto& defaults = fnd::UserDefaults::standard();
        if (seen)
            defaults.setBool(AppDelegate::kHasSeenWarningKey, *seen);
        else
            defaults.removeObjectForKey(AppDelegate::kHasSeenWarningKey);
    }

    void launch() {
        delegate = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
        ASSERT_NE(delegate, nullptr);
        phone.launch(delegate);
    }

    ui::Window& window() { return *delegate->window(); }
    TabBarController& tabs() { return *delegate->tabBarController(); }

    static std::filesystem::path storeFile() { return fnd::AppFolders::library() / "CoreDataStore.sqlite"; }

    // The analytics events written so far, one JSON object each.
    static std::vector<nlohmann::json> analyticsEvents() {
        std::vector<nlohmann::json> events;
        std::ifstream in(services::Analytics::logFile());
        for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
        return events;
    }

    static std::string fileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    host::Headless phone{1};
    audio::SoundRecorder sounds;
    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace apptest
