#pragma once

#include <filesystem>

namespace services {

// Posted when reachability changes. Nothing watches the network, so nothing posts it;
// screens may observe it all the same.
inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Whether the internet can be reached, answered at once from the local routing table:
// reachable when there is a default route on an interface that is up. It opens no
// connection and never blocks.
class Reachability {
public:
    static Reachability reachabilityForInternetConnection();

    // A check on other tables: a file laid out as /proc/net/route and a folder laid out as
    // /sys/class/net (tests).
    Reachability(std::filesystem::path routeTable, std::filesystem::path interfaces);

    bool isReachable() const;

    // Points reachabilityForInternetConnection() at other tables, so tests can be online or
    // offline whatever the machine is; empty paths go back to the system's own.
    static void setSystemTablesForTesting(std::filesystem::path routeTable, std::filesystem::path interfaces);

private:
    std::filesystem::path routeTable_;
    std::filesystem::path interfaces_;
};

}  // namespace services
