// A view's transform as a Qt Quick transform: scale (possibly unequal, possibly mirrored) about the centre,
// then translation.
#pragma once

#include "platform/ui/Geometry.h"

#include <QQuickItem>

namespace vk {

class ViewTransform final : public QQuickTransform
{
    Q_OBJECT
public:
    explicit ViewTransform(QObject *parent = nullptr);

    void set(const Transform &transform, const QSizeF &size);
    void applyTo(QMatrix4x4 *matrix) const override;

private:
    Transform m_transform;
    QSizeF m_size;
};

} // namespace vk
