// Native text editing for the first responder: a Qt Quick TextInput / TextEdit laid over the focused text
// field or text view, with the model's font, colour, alignment and secure entry; edits go back to the model.
#pragma once

#include "platform/ui/View.h"

#include <QObject>
#include <QQmlComponent>
#include <memory>

class QQmlEngine;
class QQuickItem;

namespace vk {

class TextInput;
class ViewItem;

class TextEditingHost final : public QObject
{
    Q_OBJECT
public:
    explicit TextEditingHost(QQmlEngine &engine);
    ~TextEditingHost() override;

    // The view being edited now (the first responder once its editor is up), or none.
    [[nodiscard]] View *editingView() const;
    // Follows the first responder: opens, moves or closes the editor. `item` is the responder's item.
    void sync(View *responder, ViewItem *item);
    // The model's text or looks changed while editing: carry them into the editor.
    void refresh();
    [[nodiscard]] QQuickItem *editor() const { return m_editor.get(); }

private Q_SLOTS:
    void editorEdited();
    void editorReturnPressed();

private:
    void open(View &view, ViewItem &item);
    void close();
    [[nodiscard]] TextInput *input() const;
    void pushText(const QString &text);

    QQmlComponent m_lineComponent;
    QQmlComponent m_areaComponent;
    std::unique_ptr<QQuickItem> m_editor;
    WeakRef<View> m_view;
    bool m_pushing = false;
};

} // namespace vk
