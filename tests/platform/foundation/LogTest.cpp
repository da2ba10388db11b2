/*
 * Checks where log lines go: to a capture, to a sink, or to standard error when neither is in
 * place. Captures nest, and the innermost one receives the lines until its scope ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Log.h"

namespace {

using fnd::LogCapture;

TEST(Log, CaptureCollectsWholeLinesAndNestedCapturesRestoreTheOuterOne) {
    LogCapture outer;
    fnd::logLine("first");
    {
        // Takes over from outer until the closing brace, so outer sees neither of the two lines
        // logged in here.
        LogCapture inner;
        fnd::logLine("image \"glass\" missing");
        fnd::logLine("sound \"klick.caf\" missing");
        EXPECT_EQ(inner.lines(), (std::vector<std::string>{"image \"glass\" missing", "sound \"klick.caf\" missing"}));
        EXPECT_EQ(inner.matching("missing").size(), 2u);
        EXPECT_EQ(inner.matching("klick").size(), 1u);
        EXPECT_TRUE(inner.matching("absent").empty());
    }
    fnd::logLine("last");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"first", "last"}));
    outer.clear();
    EXPECT_TRUE(outer.lines().empty());
}

TEST(Log, WithoutACaptureLinesGoToStandardErrorWithThePrefix) {
    ::testing::internal::CaptureStderr();
    fnd::logLine("store saved");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "nykter: store saved\n");
}

TEST(Log, ASinkReceivesLinesUntilItIsReplaced) {
    std::vector<std::string> got;
    auto previous = fnd::setLogSink([&](std::string_view l) { got.emplace_back(l); });
    fnd::logLine("one");
    // The sink writes to got by reference, so it must be replaced before got goes out of scope.
    // The replaced sink is returned, which is why mine is not empty.
    auto mine = fnd::setLogSink(previous);
    ::testing::internal::CaptureStderr();
    fnd::logLine("two");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "nykter: two\n");
    EXPECT_EQ(got, std::vector<std::string>{"one"});
    EXPECT_TRUE(static_cast<bool>(mine));
}

}  // namespace
