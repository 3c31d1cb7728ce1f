// One view of the tree as a Qt Quick item: its looks are scene-graph layers, its subviews hang below it.
#pragma once

#include "platform/ui/View.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <array>

namespace vk {

class ViewTransform;

class ViewItem final : public QQuickItem
{
    Q_OBJECT
public:
    // Layers drawn back to front; each is a picture (painted or decoded) placed in the view's coordinates.
    enum class Layer { Shadow, Background, Content };

    explicit ViewItem(const Ref<View> &view);
    ~ViewItem() override;

    [[nodiscard]] quint64 viewId() const { return m_viewId; }
    [[nodiscard]] Ref<View> view() const { return m_view.lock(); }
    // Subviews are parented here; it is offset by the bounds origin (a scroll view's content offset).
    [[nodiscard]] QQuickItem *subviewLayer() const { return m_subviews; }
    void setBoundsOrigin(const QPointF &origin);
    // Scale about the centre, then translation, as the view layer defines its transform.
    void setViewTransform(const Transform &transform);

    // A plain background fill (transparent: none), drawn above the shadow and below the other layers.
    void setFill(const QColor &color);
    // The key identifies what the picture shows; a layer is repainted only when the caller's key differs.
    [[nodiscard]] bool layerDiffers(Layer layer, size_t key) const
    {
        return m_layers[size_t(layer)].key != key;
    }
    // `picture`: a decoded picture that may be drawn much smaller than its pixels (it gets mipmaps).
    void setLayer(Layer layer, size_t key, const QImage &image, const QRectF &rect, bool picture = false);
    void setLayerRect(Layer layer, const QRectF &rect);
    void clearLayer(Layer layer);
    void setShadowOpacity(double opacity);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct LayerState
    {
        size_t key = 0;
        QImage image;
        QRectF rect;
        bool picture = false;
        bool imageChanged = false;
        bool rectChanged = false;
    };
    class Nodes;

    quint64 m_viewId;
    WeakRef<View> m_view;
    QQuickItem *m_subviews; // a child item, owned through the QObject tree
    ViewTransform *m_transform = nullptr; // owned through the QObject tree
    Transform m_viewTransform;
    std::array<LayerState, 3> m_layers;
    QColor m_fill = Qt::transparent;
    bool m_fillChanged = false;
    double m_shadowOpacity = 0;
    bool m_shadowOpacityChanged = false;
};

} // namespace vk
