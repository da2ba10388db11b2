#pragma once

#include <optional>
#include <string>

#include "platform/ui/Animation.h"

namespace ui {

// Reading and writing the animatable values of a layer by key path ("opacity",
// "position", "bounds", "transform"); unknown key paths read as none and write nothing.
std::optional<AnimationValue> valueForKeyPath(const Animation::Values& values, const std::string& keyPath);
void setValueForKeyPath(Animation::Values& values, const std::string& keyPath, const AnimationValue& value);

}  // namespace ui
