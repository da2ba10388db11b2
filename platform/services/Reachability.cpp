/*
 * Answers whether a default route exists by reading the kernel's IPv4 routing table and then the
 * flags of the interface a matching route names. isReachable() reads them afresh at each call and
 * caches no answer. The paths come from one process-wide Tables value, which the factory copies
 * into the object it returns, so pointing it elsewhere affects objects made afterwards and not
 * those already in use.
 */
#include "platform/services/Reachability.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/Log.h"

namespace services {

namespace {

constexpr unsigned long kRouteUp = 0x1;      // RTF_UP
constexpr unsigned long kInterfaceUp = 0x1;  // IFF_UP
constexpr unsigned long kLoopback = 0x8;     // IFF_LOOPBACK

// The whole text must be a number: stoul stops at the first character it cannot use, so "12zz"
// gives used 2 against a size of 4 and is refused. The catch covers text with no digits and values
// out of range.
bool parseHex(const std::string& text, unsigned long& value) {
    if (text.empty() || text.size() > 16) return false;
    try {
        std::size_t used = 0;
        value = std::stoul(text, &used, 16);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool interfaceIsUp(const std::filesystem::path& interfaces, const std::string& name) {
    // The name becomes a single path component, so one that would lead to another folder is
    // refused.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    std::ifstream flagsFile(interfaces / name / "flags");
    std::string text;
    if (!(flagsFile >> text)) return false;
    // For "0x1003", bit 0x1 is set and bit 0x8 is not, so the interface counts; "0x9" is up but
    // loopback, so it does not.
    if (text.starts_with("0x")) text.erase(0, 2);
    unsigned long flags = 0;
    // A default route through the loopback interface leads nowhere.
    return parseHex(text, flags) && (flags & kInterfaceUp) && !(flags & kLoopback);
}

struct Tables {
    std::filesystem::path route = "/proc/net/route";
    std::filesystem::path interfaces = "/sys/class/net";
};

Tables& systemTables() {
    static Tables tables;
    return tables;
}

}  // namespace

Reachability Reachability::reachabilityForInternetConnection() {
    const Tables& t = systemTables();
    return Reachability(t.route, t.interfaces);
}

void Reachability::setSystemTablesForTesting(std::filesystem::path routeTable, std::filesystem::path interfaces) {
    // The route path alone decides: when it is empty, the interfaces argument is ignored too.
    if (routeTable.empty())
        systemTables() = Tables{};
    else
        systemTables() = Tables{std::move(routeTable), std::move(interfaces)};
}

Reachability::Reachability(std::filesystem::path routeTable, std::filesystem::path interfaces)
    : routeTable_(std::move(routeTable)), interfaces_(std::move(interfaces)) {}

bool Reachability::isReachable() const {
    std::ifstream table(routeTable_);
    if (!table) {
        // Said once: a system without the table asks again at every check.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            fnd::logLine("reachability: cannot read " + routeTable_.string() + "; the internet counts as unreachable");
        return false;
    }
    std::string line;
    std::getline(table, line);  // the column headings
    while (std::getline(table, line)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask …
        std::istringstream fields(line);
        std::string iface, destination, gateway, flagsText, refCnt, use, metric, mask;
        // A row that is too short or does not parse is passed over, and the search goes on with
        // the next.
        if (!(fields >> iface >> destination >> gateway >> flagsText >> refCnt >> use >> metric >> mask)) continue;
        unsigned long dest = 0, flags = 0, netmask = 0;
        if (!parseHex(destination, dest) || !parseHex(flagsText, flags) || !parseHex(mask, netmask)) continue;
        // Destination and mask must both be zero, since a zero destination with another mask
        // covers only part of the addresses.
        if (dest == 0 && netmask == 0 && (flags & kRouteUp) && interfaceIsUp(interfaces_, iface)) return true;
    }
    return false;
}

}  // namespace services
