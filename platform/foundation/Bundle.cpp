/*
 * Finds the resources folder once, when the bundle is first used, and then resolves names to files
 * inside it.
 */
#include "platform/foundation/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <system_error>

namespace fnd {

namespace fs = std::filesystem;

Bundle& Bundle::main() {
    static Bundle b;
    return b;
}

Bundle::Bundle() {
    if (const char* r = std::getenv("NYKTER_RESOURCES"); r && *r) {
        resources_ = r;
        return;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // For a program in /opt/app/bin the candidates are /opt/app/bin/resources and then
    // /opt/app/resources. If the link cannot be read, the working directory stands in for the
    // program's.
    fs::path dir = ec ? fs::current_path() : exe.parent_path();
    for (const fs::path& candidate : {dir / "resources", dir.parent_path() / "resources"}) {
        if (fs::is_directory(candidate, ec)) {
            resources_ = candidate;
            return;
        }
    }
    resources_ = dir / "resources";
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    if (name.empty()) return std::nullopt;
    fs::path rel(std::string(name) + (type.empty() ? std::string() : "." + std::string(type)));
    // Joining an absolute path to resources_ would replace it altogether.
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    // Look in the top folder first, then in the one-level subfolders (images/, sounds/…).
    std::error_code ec;
    fs::path direct = resources_ / rel;
    if (fs::is_regular_file(direct, ec)) return direct;
    std::vector<fs::path> folders;
    // With ec given, a missing resources folder yields no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(resources_, ec))
        if (entry.is_directory(ec)) folders.push_back(entry.path());
    // Directory order is unspecified; sorting makes the same folder win each time when two hold
    // the same name.
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        fs::path p = folder / rel;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

}  // namespace fnd
