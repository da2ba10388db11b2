/*
 * Checks the network test against made-up kernel tables: a routing table in the layout of
 * /proc/net/route and a folder with a flags file for each interface. A helper writes both, points
 * a Reachability object at them and returns its answer. The network counts as reachable when a
 * default route that is up goes through a known interface that is up and is not loopback. The last
 * tests cover a missing table and the machine's real tables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/services/Reachability.h"
#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// The table's first line holds column titles, as in the kernel's file, and is not a route.
constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// A routing table and interface flags written where the check reads them.
bool reachable(const std::string& routes, const std::map<std::string, std::string>& interfaceFlags) {
    // Gives every call a folder of its own, so interfaces written for one case cannot be found by
    // the next.
    static int n = 0;
    fs::path dir = test::home() / ("net" + std::to_string(n++));
    fs::create_directories(dir / "class");
    std::ofstream(dir / "route") << kHeader << routes;
    // An interface left out of the map gets no folder, which is how a case makes it unknown.
    for (const auto& [name, flags] : interfaceFlags) {
        fs::create_directories(dir / "class" / name);
        std::ofstream(dir / "class" / name / "flags") << flags << "\n";
    }
    // The streams above were temporaries and are closed by now, so the check reads complete files.
    return services::Reachability(dir / "route", dir / "class").isReachable();
}

TEST(Reachability, DefaultRouteOnAnInterfaceThatIsUp) {
    // Destination and mask are both zero, which matches every address and makes this the default
    // route. Flags 0003 include the lowest bit, which means the route is up; the case with 0002
    // lacks it.
    const std::string defaultRoute = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    // Up as well, but its destination and mask are not zero, so it leads only to the local
    // network.
    const std::string localRoute = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    struct Case {
        const char* what;
        std::string routes;
        std::map<std::string, std::string> interfaces;
        bool reachable;
    };
    // The lowest interface flag bit means up: 0x1003 and 0x1043 have it, 0x1002 does not.
    // Loopback's 0x9 has it too, so that case is refused for being loopback and not for being
    // down. With two interfaces, eth0 being down does not matter, because the default route goes
    // through wlan0.
    const Case cases[] = {
        {"default route, interface up", defaultRoute + localRoute, {{"eth0", "0x1003"}}, true},
        {"default route, interface down", defaultRoute + localRoute, {{"eth0", "0x1002"}}, false},
        {"default route not up", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", {{"eth0", "0x1003"}}, false},
        {"only the local network", localRoute, {{"eth0", "0x1003"}}, false},
        {"interface unknown", defaultRoute, {}, false},
        {"default route through loopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", {{"lo", "0x9"}}, false},
        {"no routes at all", "", {{"eth0", "0x1003"}}, false},
        {"damaged lines before a good one", "garbage\n\teth0 zz\nwlan0\t00000000\tXYZ\t00GG\n" + defaultRoute,
         {{"eth0", "0x1003"}}, true},
        {"second interface carries the default", localRoute + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         {{"eth0", "0x1002"}, {"wlan0", "0x1043"}}, true},
        {"interface name leaving the folder", "..\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", {}, false},
    };
    // The case's description is printed on failure, since all the cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(reachable(c.routes, c.interfaces), c.reachable) << c.what;
}

TEST(Reachability, MissingTableCountsAsUnreachableAndIsLoggedOnce) {
    fnd::LogCapture log;
    // The same object is asked twice, so the second failure must give the same answer without a
    // second log line.
    services::Reachability check(test::home() / "no-such-route", test::home());
    EXPECT_FALSE(check.isReachable());
    EXPECT_FALSE(check.isReachable());
    EXPECT_EQ(log.matching("reachability").size(), 1u);
}

TEST(Reachability, TheSystemCheckAnswersWithoutOpeningAnything) {
    // The answer depends on the machine; that it comes back at all, from the kernel's
    // tables, is the point.
    fnd::LogCapture log;
    (void)services::Reachability::reachabilityForInternetConnection().isReachable();
    // Holds with or without a network: neither answer may write to the log.
    EXPECT_TRUE(log.lines().empty());
    // Compares the text and not the pointers, so the notification's name itself is fixed.
    EXPECT_STREQ(services::kReachabilityChangedNotification, "kNetworkReachabilityChangedNotification");
}

}  // namespace
