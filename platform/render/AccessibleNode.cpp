// Child access over the list a node reads from the accessible tree.
#include "platform/render/AccessibleNode.h"

namespace vk {

// Each call rebuilds the list through children(), so an index out of range, or any index once the
// node is no longer valid and the list is empty, gives null.
QAccessibleInterface *AccessibleNode::child(int index) const
{
    const auto list = children();
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

int AccessibleNode::childCount() const
{
    return int(children().size());
}

int AccessibleNode::indexOfChild(const QAccessibleInterface *child) const
{
    return int(children().indexOf(const_cast<QAccessibleInterface *>(child)));
}

QAccessibleInterface *AccessibleNode::childAt(int x, int y) const
{
    const auto list = children();
    // Walks from the last child back, so where children overlap, the later one in reading order
    // wins; rects and the point are both global.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->rect().contains(x, y))
            return *it;
    }
    return nullptr;
}

} // namespace vk
