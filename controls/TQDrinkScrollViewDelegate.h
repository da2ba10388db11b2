#pragma once

#include <memory>

class Drink;

// What the drink strip tells its owner. The strip sends it without asking first, so every
// delegate answers it.
class TQDrinkScrollViewDelegate {
public:
    virtual ~TQDrinkScrollViewDelegate() = default;
    // The icon of this drink's item was tapped.
    virtual void tqDrinkScrollViewDidSelectDrink(const std::shared_ptr<Drink>& drink) = 0;
};
