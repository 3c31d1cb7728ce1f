// View items: layers as scene-graph nodes, rebuilt only when their picture or place changes.
#include "platform/render/ViewItem.h"

#include "platform/render/ViewTransform.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGRectangleNode>
#include <QSGTransformNode>
#include <memory>
#include <vector>

namespace vk {

// The item's node: fill, shadow, background and content, each present only when there is something to draw.
// It is an identity transform rather than a plain node: the software renderer keeps the position, opacity and
// clip of transform nodes only, and places a child added later under a plain node at the window's origin
// (a field's text when the focus leaves it, a placeholder once the field is emptied).
class ViewItem::Nodes final : public QSGTransformNode
{
public:
    QSGOpacityNode *shadowOpacity = nullptr;
    QSGRectangleNode *fill = nullptr;
    std::array<QSGImageNode *, 3> layers {};

    // Puts a new node in its place in the drawing order, leaving the others where they are.
    void insert(QSGNode *node)
    {
        const std::array<QSGNode *, 4> order { shadowOpacity, fill, layers[1], layers[2] };
        QSGNode *before = nullptr;
        for (QSGNode *candidate : order) {
            if (candidate == node)
                break;
            if (candidate && candidate->parent() == this)
                before = candidate;
        }
        if (before)
            insertChildNodeAfter(node, before);
        else
            prependChildNode(node);
    }
    // Takes a node out of the tree now and deletes it at the next update: the software renderer tracks nodes
    // by address, and a new node born at a freed address within the same frame would be lost to it.
    void remove(QSGNode *node)
    {
        if (node->parent())
            node->parent()->removeChildNode(node);
        graveyard.emplace_back(node);
    }
    std::vector<std::unique_ptr<QSGNode>> graveyard;
};

ViewItem::ViewItem(const Ref<View> &view)
    : m_viewId(view->id())
    , m_view(view)
    , m_subviews(new QQuickItem(this))
{
    setFlag(ItemHasContents, true);
    // Native items hosted in the view (a web page, the text editor) go between its own drawing and its
    // subviews: z 0 is theirs, the subviews lie above.
    m_subviews->setZ(1);
    setObjectName(view->name().isEmpty() ? QString::fromLatin1(view->typeName()) : view->name());
}

ViewItem::~ViewItem() = default;

void ViewItem::setBoundsOrigin(const QPointF &origin)
{
    m_subviews->setPosition(-origin);
}

void ViewItem::setViewTransform(const Transform &transform)
{
    m_viewTransform = transform;
    if (!m_transform) {
        if (transform.isIdentity())
            return;
        m_transform = new ViewTransform(this);
        m_transform->appendToItem(this);
    }
    m_transform->set(transform, size());
}

void ViewItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    // The scale acts about the centre, and the fill covers the whole item.
    if (m_transform)
        m_transform->set(m_viewTransform, newGeometry.size());
    if (m_fill.alpha() != 0)
        update();
}

void ViewItem::setFill(const QColor &color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    m_fillChanged = true;
    update();
}

void ViewItem::setLayer(Layer layer, size_t key, const QImage &image, const QRectF &rect, bool picture)
{
    LayerState &state = m_layers[size_t(layer)];
    state.key = key;
    state.image = image;
    state.picture = picture;
    state.imageChanged = true;
    state.rect = rect;
    state.rectChanged = true;
    update();
}

void ViewItem::setLayerRect(Layer layer, const QRectF &rect)
{
    LayerState &state = m_layers[size_t(layer)];
    if (state.rect == rect)
        return;
    state.rect = rect;
    state.rectChanged = true;
    update();
}

void ViewItem::clearLayer(Layer layer)
{
    LayerState &state = m_layers[size_t(layer)];
    if (state.key == 0 && state.image.isNull())
        return;
    state = LayerState();
    state.imageChanged = true;
    update();
}

void ViewItem::setShadowOpacity(double opacity)
{
    if (opacity == m_shadowOpacity)
        return;
    m_shadowOpacity = opacity;
    m_shadowOpacityChanged = true;
    update();
}

QSGNode *ViewItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *nodes = static_cast<Nodes *>(oldNode);
    if (!nodes)
        nodes = new Nodes();
    nodes->graveyard.clear();
    QQuickWindow *win = window();

    if (m_fillChanged) {
        m_fillChanged = false;
        if (m_fill.alpha() == 0) {
            if (nodes->fill) {
                nodes->remove(nodes->fill);
                nodes->fill = nullptr;
            }
        } else {
            if (!nodes->fill) {
                nodes->fill = win->createRectangleNode();
                nodes->insert(nodes->fill);
            }
            nodes->fill->setColor(m_fill);
        }
    }
    if (nodes->fill)
        nodes->fill->setRect(QRectF(QPointF(), size()));

    for (size_t i = 0; i < m_layers.size(); ++i) {
        LayerState &state = m_layers[i];
        QSGImageNode *&node = nodes->layers[i];
        const bool shadow = i == size_t(Layer::Shadow);
        if (state.imageChanged) {
            state.imageChanged = false;
            state.rectChanged = true;
            if (state.image.isNull()) {
                if (node) {
                    nodes->remove(shadow ? static_cast<QSGNode *>(nodes->shadowOpacity) : node);
                    node = nullptr;
                    if (shadow)
                        nodes->shadowOpacity = nullptr;
                }
            } else {
                // Painted layers match their size and share atlases; pictures are often shown far smaller
                // than their pixels, which mipmaps keep smooth.
                QQuickWindow::CreateTextureOptions options
                    = state.picture ? QQuickWindow::TextureHasMipmaps : QQuickWindow::TextureCanUseAtlas;
                if (state.image.hasAlphaChannel())
                    options |= QQuickWindow::TextureHasAlphaChannel;
                QSGTexture *texture = win->createTextureFromImage(state.image, options);
                if (node) {
                    // The node keeps its place and takes the new picture; the old texture is ours to delete.
                    std::unique_ptr<QSGTexture> old(node->texture());
                    node->setOwnsTexture(false);
                    node->setTexture(texture);
                    node->setOwnsTexture(true);
                    node->setMipmapFiltering(state.picture ? QSGTexture::Linear : QSGTexture::None);
                } else {
                    node = win->createImageNode();
                    node->setTexture(texture);
                    node->setOwnsTexture(true);
                    node->setFiltering(QSGTexture::Linear);
                    node->setMipmapFiltering(state.picture ? QSGTexture::Linear : QSGTexture::None);
                    if (shadow) {
                        nodes->shadowOpacity = new QSGOpacityNode();
                        nodes->shadowOpacity->appendChildNode(node);
                        nodes->insert(nodes->shadowOpacity);
                        m_shadowOpacityChanged = true;
                    } else {
                        nodes->insert(node);
                    }
                }
            }
            // The picture is held by the texture now; the item need not keep a second copy.
            state.image = QImage();
        }
        if (node && state.rectChanged)
            node->setRect(state.rect);
        state.rectChanged = false;
    }
    if (nodes->shadowOpacity && m_shadowOpacityChanged)
        nodes->shadowOpacity->setOpacity(std::clamp(m_shadowOpacity, 0.0, 1.0));
    m_shadowOpacityChanged = false;
    return nodes;
}

} // namespace vk
