// The picture file dialog: the renderer's QML FileDialog, reporting back to this object.
#include "app/LibraryFileDialog.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcLibrary, "vk.library")

namespace vk {

QtPicturePicker::FileChooser LibraryFileDialog::chooser(QQmlEngine &engine, QQuickWindow &window)
{
    return [&engine, &window](std::function<void(std::optional<QString>)> done) {
        auto *bridge = new LibraryFileDialog(std::move(done));
        auto *context = new QQmlContext(&engine, bridge);
        context->setContextProperty(QStringLiteral("bridge"), bridge);
        QQmlComponent component(&engine);
        component.loadUrl(QUrl(QStringLiteral("qrc:/vk/render/qml/LibraryFileDialog.qml")));
        QObject *dialog = component.create(context);
        if (!dialog) {
            qCWarning(lcLibrary).noquote() << "no file dialog:" << component.errorString();
            bridge->finish(std::nullopt);
            return;
        }
        dialog->setParent(bridge);
        dialog->setProperty("parentWindow", QVariant::fromValue(&window));
        QMetaObject::invokeMethod(dialog, "open");
    };
}

void LibraryFileDialog::chosen(const QUrl &file)
{
    finish(file.isLocalFile() ? std::optional<QString>(file.toLocalFile()) : std::nullopt);
}

void LibraryFileDialog::cancelled()
{
    finish(std::nullopt);
}

void LibraryFileDialog::finish(std::optional<QString> path)
{
    auto done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done)
        done(std::move(path));
}

} // namespace vk
