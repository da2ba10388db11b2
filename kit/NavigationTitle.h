#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

// The dark grey title that a tab's root screen shows at the left end of its bar, as a
// custom view for the bar's left item.
std::shared_ptr<ui::View> navigationTitleView(const std::string& text);
