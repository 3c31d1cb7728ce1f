// A view that shows a picture, scaled by its content mode.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace vk {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

class ImageView : public View
{
public:
    static Ref<ImageView> create(const Image &image = {}, const QRectF &frame = {});

    [[nodiscard]] const char *typeName() const override { return "ImageView"; }

    [[nodiscard]] const Image &image() const { return m_image; }
    void setImage(const Image &image);
    [[nodiscard]] ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    [[nodiscard]] QSizeF sizeThatFits(const QSizeF &) const override { return m_image.size(); }
    // Where the picture lands inside the bounds, and which part of it (for aspect fill), in points / pixels.
    [[nodiscard]] static QRectF targetRect(ContentMode mode, const QSizeF &picture, const QRectF &bounds);

protected:
    ImageView();

private:
    Image m_image;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
};

} // namespace vk
