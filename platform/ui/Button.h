// A push button: title, title colour, image and background image per state, and target actions.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <optional>

namespace vk {

enum class ControlState { Normal, Highlighted, Selected, Disabled };
enum class HorizontalAlignment { Center, Left, Right };

class Button : public Control
{
public:
    static Ref<Button> create(const QRectF &frame = {});

    [[nodiscard]] const char *typeName() const override { return "Button"; }

    void setTitle(const QString &title, ControlState state = ControlState::Normal);
    [[nodiscard]] QString title(ControlState state = ControlState::Normal) const;
    void setTitleColor(const QColor &color, ControlState state = ControlState::Normal);
    void setImage(const Image &image, ControlState state = ControlState::Normal);
    [[nodiscard]] Image image(ControlState state = ControlState::Normal) const;
    void setBackgroundImage(const Image &image, ControlState state = ControlState::Normal);

    // What the button shows now, from its state (falling back to the normal state's value).
    [[nodiscard]] ControlState currentState() const;
    [[nodiscard]] QString currentTitle() const;
    [[nodiscard]] Image currentImage() const;

    [[nodiscard]] const Ref<Label> &titleLabel() const { return m_titleLabel; }
    [[nodiscard]] const Ref<ImageView> &imageView() const { return m_imageView; }
    void setTitleFont(const Font &font);

    [[nodiscard]] HorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(HorizontalAlignment alignment);
    void setContentEdgeInsets(const EdgeInsets &insets);
    void setTitleEdgeInsets(const EdgeInsets &insets);
    void setImageEdgeInsets(const EdgeInsets &insets);
    // Flips the picture left to right (a mirrored icon).
    void setImageMirrored(bool mirrored);

    // The button that backs out of its screen or alert ("Lukk", an alert's cancel button): Escape presses it.
    [[nodiscard]] bool isCancel() const { return m_cancel; }
    void setCancel(bool cancel) { m_cancel = cancel; }

    [[nodiscard]] QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    Button();
    void stateChanged() override;
    void layoutSubviews() override;

private:
    template<class T> using PerState = std::array<std::optional<T>, 4>;
    template<class T> [[nodiscard]] std::optional<T> lookup(const PerState<T> &values) const;
    void refresh();

    PerState<QString> m_titles;
    PerState<QColor> m_titleColors;
    PerState<Image> m_images;
    PerState<Image> m_backgrounds;
    HorizontalAlignment m_hAlign = HorizontalAlignment::Center;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    bool m_mirrored = false;
    bool m_cancel = false;
    Ref<ImageView> m_backgroundView;
    Ref<ImageView> m_imageView;
    Ref<Label> m_titleLabel;
};

} // namespace vk
