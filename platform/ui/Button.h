#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom = 0, RoundedRect = 1 };

// A control showing an image, a background image and a title per state (the original's
// UIButton). A state without its own value shows the normal one. A custom button without
// a highlighted image darkens its image while pressed. The image sits centred in the
// bounds less the image edge insets.
class Button : public Control {
public:
    explicit Button(gfx::Rect frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setImage(gfx::ImagePtr image, unsigned state = ControlStateNormal);
    gfx::ImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(gfx::ImagePtr image, unsigned state = ControlStateNormal);
    gfx::ImagePtr backgroundImageForState(unsigned state) const;
    void setTitle(std::string title, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    void setTitleColor(gfx::Color color, unsigned state = ControlStateNormal);
    gfx::Color titleColorForState(unsigned state) const;

    // What shows now.
    gfx::ImagePtr currentImage() const { return imageForState(state()); }
    gfx::ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }
    std::string currentTitle() const { return titleForState(state()); }
    // The label of the title, made with the first title.
    Label* titleLabel() const { return titleLabel_.get(); }

    gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(gfx::EdgeInsets insets);
    gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(gfx::EdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    // Whether the image shows darkened now.
    bool isImageDarkened() const;

    // Where the image goes in the bounds.
    gfx::Rect imageRect() const;
    // The image's (or background image's) size, grown by the image insets.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

protected:
    void stateDidChange() override;

private:
    template <class V>
    static std::optional<V> lookup(const std::map<unsigned, V>& values, unsigned state);
    void updateTitle();

    ButtonType type_;
    std::map<unsigned, gfx::ImagePtr> images_, backgrounds_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, gfx::Color> titleColors_;
    std::shared_ptr<Label> titleLabel_;
    gfx::EdgeInsets imageInsets_, titleInsets_;
    bool adjustsImageWhenHighlighted_ = true;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace ui
