#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "model/BACCalculator.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "tests/support/TestEnv.h"
#include "platform/graphics/Color.h"
#include "platform/host/Headless.h"
#include "platform/ui/Window.h"
#include "tests/model/ModelFixture.h"

namespace graphtest {

using test::localDate;

inline bool isWhite(const gfx::Color& c) {
    return c.redComponent() > 0.85f && c.greenComponent() > 0.85f && c.blueComponent() > 0.85f;
}
inline bool isRed(const gfx::Color& c) {
    return c.redComponent() > 0.85f && c.greenComponent() < 0.4f && c.blueComponent() < 0.4f;
}
inline bool isDark(const gfx::Color& c) {
    return c.redComponent() < 0.15f && c.greenComponent() < 0.15f && c.blueComponent() < 0.15f;
}

// An empty store and defaults (the model fixture), with a phone whose black window can
// show views.
class GraphTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        host = std::make_unique<host::Headless>(1);
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(gfx::Color::black());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        host.reset();
        ModelTest::TearDown();
    }

    // Builds the sessions of the user from all of its drinks.
    static void rebuild(const std::shared_ptr<User>& user) {
        BACCalculator::updateSessionsUsingDrinkAlterationDate(user, fnd::Date::distantPast());
    }

    std::unique_ptr<host::Headless> host;
    std::shared_ptr<ui::Window> window;
};

}  // namespace graphtest
