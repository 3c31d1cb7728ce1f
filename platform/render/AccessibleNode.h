// What the window's and the elements' interfaces share: their children, read afresh from the tree each time.
#pragma once

#include <QAccessibleInterface>

namespace vk {

class AccessibleNode : public QAccessibleInterface
{
public:
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;
    // The front-most child under the point (global coordinates).
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override;

protected:
    // The child interfaces in reading order; none while the node is no longer valid.
    [[nodiscard]] virtual QList<QAccessibleInterface *> children() const = 0;
};

} // namespace vk
