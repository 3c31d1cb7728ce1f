// View transforms for Qt Quick items.
#include "platform/render/ViewTransform.h"

#include <QMatrix4x4>

namespace vk {

ViewTransform::ViewTransform(QObject *parent)
    : QQuickTransform(parent)
{
}

void ViewTransform::set(const Transform &transform, const QSizeF &size)
{
    // Unchanged input returns here, so update() does not make Qt Quick rebuild the matrix for
    // nothing.
    if (transform == m_transform && size == m_size)
        return;
    m_transform = transform;
    m_size = size;
    update();
}

void ViewTransform::applyTo(QMatrix4x4 *matrix) const
{
    if (m_transform.isIdentity())
        return;
    const double cx = m_size.width() / 2;
    const double cy = m_size.height() / 2;
    // QMatrix4x4 multiplies on the right, so points see these steps in reverse: centre to origin,
    // scale, then back to the centre plus translation. With width 100 and sx 2, x 0 ends at -50 +
    // tx.
    matrix->translate(float(cx + m_transform.tx), float(cy + m_transform.ty));
    matrix->scale(float(m_transform.sx), float(m_transform.sy));
    matrix->translate(float(-cx), float(-cy));
}

} // namespace vk
