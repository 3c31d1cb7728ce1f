// Image views.
#include "platform/ui/ImageView.h"

namespace vk {

ImageView::ImageView()
{
    // As on the phone, pictures let touches through to what lies under them unless made interactive.
    setUserInteractionEnabled(false);
}

// A null frame takes the picture's natural size at the origin, so a null image gives a zero-sized
// frame.
Ref<ImageView> ImageView::create(const Image &image, const QRectF &frame)
{
    Ref<ImageView> view(new ImageView());
    view->m_image = image;
    view->setFrame(frame.isNull() ? QRectF(QPointF(), image.size()) : frame);
    return view;
}

void ImageView::setImage(const Image &image)
{
    m_image = image;
    // There is no equality check, so every call requests a redraw.
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    setNeedsDisplay();
}

// An empty picture or empty bounds falls back to the bounds. Example: a 200x100 picture in 50x50
// bounds gives sx 0.25 and sy 0.5. AspectFit takes 0.25, giving 50x25 centred; AspectFill takes
// 0.5, giving 100x50 centred and spilling past the bounds. Center keeps the natural size and can
// spill too.
QRectF ImageView::targetRect(ContentMode mode, const QSizeF &picture, const QRectF &bounds)
{
    if (picture.isEmpty() || bounds.isEmpty())
        return bounds;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        const double sx = bounds.width() / picture.width();
        const double sy = bounds.height() / picture.height();
        const double s = mode == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
        QRectF r(0, 0, picture.width() * s, picture.height() * s);
        r.moveCenter(bounds.center());
        return r;
    }
    case ContentMode::Center: {
        QRectF r(QPointF(), picture);
        r.moveCenter(bounds.center());
        return r;
    }
    }
    // This is reached only for a value outside the enum.
    return bounds;
}

} // namespace vk
