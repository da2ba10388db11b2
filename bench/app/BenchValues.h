#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// A figure the child printed as "name value", or -1.
inline long long valueOf(const std::string& output, const std::string& name) {
    auto at = output.find(name + " ");
    return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + name.size() + 1);
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace bench
