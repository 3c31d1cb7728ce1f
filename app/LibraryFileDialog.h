// The desktop's photo library: a file dialog for still pictures, shown over the app's window.
#pragma once

#include "platform/devices/QtPicturePicker.h"

#include <QObject>
#include <QUrl>

class QQmlEngine;
class QQuickWindow;

namespace vk {

class LibraryFileDialog final : public QObject
{
    Q_OBJECT
public:
    // A chooser for the picture picker that opens the dialog each time it is asked.
    [[nodiscard]] static QtPicturePicker::FileChooser chooser(QQmlEngine &engine, QQuickWindow &window);

    Q_INVOKABLE void chosen(const QUrl &file);
    Q_INVOKABLE void cancelled();

private:
    explicit LibraryFileDialog(std::function<void(std::optional<QString>)> done)
        : m_done(std::move(done))
    {
    }
    void finish(std::optional<QString> path);

    std::function<void(std::optional<QString>)> m_done;
};

} // namespace vk
