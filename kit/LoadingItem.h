#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

// One pending piece of work that a screen shows while it runs. Items compare by identity.
class LoadingItem : public fnd::Object {
public:
    // Style 0: shown inside the screen by its loading view; 1: window-wide, by the window
    // overlay. Any other value is kept and has no effect.
    enum Style { InScreen = 0, WindowWide = 1 };

    LoadingItem() : LoadingItem("<Text>", InScreen) {}
    LoadingItem(std::string text, int style) : text_(std::move(text)), style_(style) {}

    static std::shared_ptr<LoadingItem> item() { return std::make_shared<LoadingItem>(); }
    static std::shared_ptr<LoadingItem> itemWithText(std::string text) {
        return std::make_shared<LoadingItem>(std::move(text), InScreen);
    }
    static std::shared_ptr<LoadingItem> itemWithTextStyle(std::string text, int style) {
        return std::make_shared<LoadingItem>(std::move(text), style);
    }

    const std::string& text() const { return text_; }
    int style() const { return style_; }

private:
    const std::string text_;
    const int style_;
};
