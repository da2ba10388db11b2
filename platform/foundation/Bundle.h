#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The application bundle: the resources folder, installed beside the program
// (<program dir>/resources, or <program dir>/../resources), or where $NYKTER_RESOURCES
// or setResourcesPath points.
class Bundle {
public:
    static Bundle& main();

    const std::filesystem::path& resourcesPath() const { return resources_; }
    void setResourcesPath(std::filesystem::path path) { resources_ = std::move(path); }

    // "name" with "type" as its extension ("klick", "caf"); an empty type takes the name
    // as it stands ("menyval.wav.caf"). A name may carry a subfolder ("Graphics/x").
    // Nothing is returned for a name that would leave the resources folder.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type = {}) const;

private:
    Bundle();
    std::filesystem::path resources_;
};

}  // namespace fnd
