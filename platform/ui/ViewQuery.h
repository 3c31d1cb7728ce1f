// Reads the view tree for the automation driver and the scenario tests: describes it as JSON, finds targets
// by name, text or id, and finds where a finger could touch a view.
#pragma once

#include "platform/ui/View.h"

#include <QJsonObject>
#include <optional>
#include <vector>

namespace vk {

class ViewQuery final
{
public:
    explicit ViewQuery(View &root)
        : m_root(root)
    {
    }

    // The view and its subtree: id, name, type, frame on screen, looks, text and state, children.
    [[nodiscard]] QJsonObject describe(const View &view) const;
    // The target a request names: {"id"}, {"name"[, "index"]} or {"text"[, "index"]}. Names match any view
    // in tree order; texts match visible labels, button titles, field texts and placeholders.
    [[nodiscard]] Ref<View> find(const QJsonObject &request, QString *error) const;
    [[nodiscard]] static bool namesTarget(const QJsonObject &request);
    // Every view with that name, in tree order.
    [[nodiscard]] std::vector<Ref<View>> named(const QString &name) const;
    // The centre of the part of the view that is on screen and inside every clipping ancestor.
    [[nodiscard]] std::optional<QPointF> visibleCenter(const View &view) const;
    // The text a view shows (label text, button title, field text, masked when secure), if any.
    [[nodiscard]] static std::optional<QString> shownText(const View &view);

private:
    void collect(View &view, const std::function<bool(View &)> &match, std::vector<Ref<View>> &found) const;

    View &m_root;
};

} // namespace vk
