// The retained view tree: a rectangle with UIKit-style geometry, looks, hierarchy, touches and gestures.
#pragma once

#include "platform/ui/AccessibleRole.h"
#include "platform/ui/Geometry.h"

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

namespace vk {

class GestureRecognizer;
class Screen;
class Touch;

class View : public std::enable_shared_from_this<View>
{
public:
    static Ref<View> create(const QRectF &frame = {});
    virtual ~View();
    View(const View &) = delete;
    View &operator=(const View &) = delete;

    // The kind of view, as the automation driver and the renderer name it ("View", "Button" …).
    [[nodiscard]] virtual const char *typeName() const { return "View"; }
    // A process-unique id, stable for the view's life.
    [[nodiscard]] quint64 id() const { return m_id; }

    // The controller field that holds the view (`loginView`), so tests and the automation driver can find it.
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // What a screen reader says for the view where its meaning is not shown as text: an icon-only button's
    // "Meny", a picture's "Profilbilde av Ingrid", a badge's "3 uleste meldinger". A picture without a label
    // is decoration and is left out.
    [[nodiscard]] const QString &accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(const QString &label) { m_accessibilityLabel = label; }
    // Read after the label: an alert's message, what a press does when the label does not say it.
    [[nodiscard]] const QString &accessibilityHint() const { return m_accessibilityHint; }
    void setAccessibilityHint(const QString &hint) { m_accessibilityHint = hint; }
    [[nodiscard]] AccessibleRole accessibilityRole() const { return m_accessibilityRole; }
    void setAccessibilityRole(AccessibleRole role) { m_accessibilityRole = role; }
    // While a modal view is shown, assistive technology and the keyboard reach only the newest one.
    [[nodiscard]] bool isAccessibilityModal() const { return m_accessibilityModal; }
    void setAccessibilityModal(bool modal) { m_accessibilityModal = modal; }

    // Geometry in points. The frame is the untransformed rectangle in the superview's coordinates;
    // scale and translation act about the centre when drawing and hit-testing.
    [[nodiscard]] QRectF frame() const { return m_frame; }
    virtual void setFrame(const QRectF &frame);
    [[nodiscard]] QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF &center);
    void setOrigin(const QPointF &origin) { setFrame(QRectF(origin, m_frame.size())); }
    void setX(double x) { setOrigin({ x, m_frame.y() }); }
    void setY(double y) { setOrigin({ m_frame.x(), y }); }
    void setSize(const QSizeF &size) { setFrame(QRectF(m_frame.topLeft(), size)); }
    // The view's own coordinate system: origin (a scroll view's content offset) and size.
    [[nodiscard]] QRectF bounds() const { return { m_boundsOrigin, m_frame.size() }; }
    [[nodiscard]] QPointF boundsOrigin() const { return m_boundsOrigin; }
    void setBoundsOrigin(const QPointF &origin);

    [[nodiscard]] const Transform &transform() const { return m_transform; }
    void setTransform(const Transform &transform);
    void setScale(double s) { setTransform({ s, s, m_transform.tx, m_transform.ty }); }

    // Looks.
    [[nodiscard]] double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    [[nodiscard]] bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    [[nodiscard]] const QColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    // A named picture tiled over the background at its natural size in points (pixels / 2).
    [[nodiscard]] const QString &backgroundPattern() const { return m_backgroundPattern; }
    void setBackgroundPattern(const QString &imageName);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    [[nodiscard]] const QColor &borderColor() const { return m_borderColor; }
    void setBorder(double width, const QColor &color);
    [[nodiscard]] bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);

    struct Shadow
    {
        QColor color = Qt::black;
        double opacity = 0;
        QPointF offset { 0, -3 };
        double radius = 3;
        bool operator==(const Shadow &) const = default;
    };
    [[nodiscard]] const Shadow &shadow() const { return m_shadow; }
    void setShadow(const Shadow &shadow);
    void setShadowOpacity(double opacity);

    [[nodiscard]] bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool enabled) { m_userInteraction = enabled; }

    // Hierarchy. Subviews are held strongly, the superview weakly; a removed view lives on while
    // something else (a controller field) holds it, and can be added again.
    [[nodiscard]] View *superview() const { return m_superview; }
    [[nodiscard]] const std::vector<Ref<View>> &subviews() const { return m_subviews; }
    void addSubview(const Ref<View> &view);
    void insertSubview(const Ref<View> &view, int index);
    void insertSubviewBelow(const Ref<View> &view, const View *sibling);
    void insertSubviewAbove(const Ref<View> &view, const View *sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View *view);
    void sendSubviewToBack(const View *view);
    // This view or the first descendant (depth first) with the tag.
    [[nodiscard]] Ref<View> viewWithTag(int tag);
    // This view or the first descendant (depth first) with the name.
    [[nodiscard]] Ref<View> viewNamed(const QString &name);
    [[nodiscard]] bool isDescendantOf(const View *ancestor) const;
    [[nodiscard]] Ref<View> ref() { return shared_from_this(); }

    // The screen whose window this view is in, or none.
    [[nodiscard]] Screen *screen() const;
    [[nodiscard]] View *rootView();

    // Coordinates.
    [[nodiscard]] QPointF convertToSuperview(const QPointF &local) const;
    [[nodiscard]] QPointF convertFromSuperview(const QPointF &outer) const;
    [[nodiscard]] QPointF convertToRoot(const QPointF &local) const;
    [[nodiscard]] QPointF convertFromRoot(const QPointF &rootPoint) const;
    [[nodiscard]] QRectF rectInRoot() const; // bounding box of the view on screen

    // Hit-testing skips hidden, (nearly) transparent and non-interactive views and respects z-order.
    [[nodiscard]] virtual View *hitTest(const QPointF &local);
    [[nodiscard]] virtual bool pointInside(const QPointF &local) const;
    // True when this view, its ancestors and their alpha let it be seen.
    [[nodiscard]] bool isVisibleOnScreen() const;

    // Raw touches delivered to this view when it is the touched view (or the nearest handler above it).
    std::function<void(const Touch &)> onTouchesBegan;
    std::function<void(const Touch &)> onTouchesMoved;
    std::function<void(const Touch &)> onTouchesEnded;
    std::function<void(const Touch &)> onTouchesCancelled;
    [[nodiscard]] bool handlesTouches() const { return bool(onTouchesBegan) || bool(onTouchesEnded); }

    void addGestureRecognizer(const Ref<GestureRecognizer> &recognizer);
    void removeGestureRecognizer(const GestureRecognizer *recognizer);
    [[nodiscard]] const std::vector<Ref<GestureRecognizer>> &gestureRecognizers() const
    {
        return m_recognizers;
    }

    // Sizing from content (labels, buttons, images override it).
    [[nodiscard]] virtual QSizeF sizeThatFits(const QSizeF &size) const { return size; }
    void sizeToFit() { setSize(sizeThatFits(m_frame.size())); }
    // Resigns the keyboard focus if this view or a descendant holds it.
    void endEditing();
    [[nodiscard]] virtual bool canBecomeFirstResponder() const { return false; }

    // Animation support: the value a property has now (model) and as drawn (presentation).
    [[nodiscard]] AnimValue modelValue(AnimProperty property) const;
    void setModelValue(AnimProperty property, const AnimValue &value);
    [[nodiscard]] AnimValue presentationValue(AnimProperty property) const;
    void setPresentationOverride(AnimProperty property, const AnimValue *value);
    [[nodiscard]] bool hasPresentationOverride(AnimProperty property) const;

    // What the renderer draws: model values unless an animation is presenting another one.
    [[nodiscard]] QRectF presentedFrame() const;
    [[nodiscard]] double presentedAlpha() const;
    [[nodiscard]] Transform presentedTransform() const;
    [[nodiscard]] QColor presentedBackgroundColor() const;
    [[nodiscard]] double presentedShadowOpacity() const;
    [[nodiscard]] QPointF presentedBoundsOrigin() const;

    // Change tracking for the renderer: a view is dirty when it changed since the last sync, and
    // its ancestors know a descendant is.
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] bool isSubtreeDirty() const { return m_subtreeDirty; }
    [[nodiscard]] bool childrenChanged() const { return m_childrenChanged; }
    void clearDirty() { m_dirty = m_subtreeDirty = m_childrenChanged = false; }
    // Called on the root when anything below changed (the renderer schedules a frame).
    std::function<void()> onSubtreeDirty;

protected:
    View();
    // Subclasses call it after any change that alters what is drawn.
    void setNeedsDisplay();
    // Called after the frame's size changed and when a subclass asks for layout.
    virtual void layoutSubviews() { }
    virtual void didMoveToWindow() { }
    // For views that live directly in a Screen's window.
    void attachScreen(Screen *screen) { m_screen = screen; }
    friend class Screen;

private:
    void markChildrenChanged();
    void propagateDirty();
    void notifyMovedToWindow();
    void detachFrom(View *parent);

    struct Presentation;

    quint64 m_id;
    QString m_name;
    int m_tag = 0;
    QString m_accessibilityLabel;
    QString m_accessibilityHint;
    AccessibleRole m_accessibilityRole = AccessibleRole::Automatic;
    bool m_accessibilityModal = false;
    QRectF m_frame;
    QPointF m_boundsOrigin;
    Transform m_transform;
    double m_alpha = 1;
    bool m_hidden = false;
    QColor m_backgroundColor = Qt::transparent;
    QString m_backgroundPattern;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    bool m_clipsToBounds = false;
    Shadow m_shadow;
    bool m_userInteraction = true;

    View *m_superview = nullptr;
    Screen *m_screen = nullptr;
    std::vector<Ref<View>> m_subviews;
    std::vector<Ref<GestureRecognizer>> m_recognizers;
    std::unique_ptr<Presentation> m_presentation;

    bool m_dirty = true;
    bool m_subtreeDirty = true;
    bool m_childrenChanged = true;
};

} // namespace vk
