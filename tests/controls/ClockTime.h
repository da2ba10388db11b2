#pragma once

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "tests/support/TestEnv.h"

namespace controlstest {

using test::localDate;

}  // namespace controlstest
