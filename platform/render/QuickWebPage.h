// The page behind one web view: a QML WebEngineView that loads, navigates and reports back to its view.
// The WebEngineView comes with the page's first load; until WebEngine has started that load waits here.
#pragma once

#include "platform/ui/WebPage.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <memory>
#include <optional>

namespace vk {

class QuickWebEngine;

class QuickWebPage final : public QObject, public WebPage
{
    Q_OBJECT
public:
    QuickWebPage(QuickWebEngine &engine, WebView &view);
    ~QuickWebPage() override;

    void load(const WebRequest &request) override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    void stop() override;
    [[nodiscard]] bool canGoBack() const override;
    [[nodiscard]] bool canGoForward() const override;
    [[nodiscard]] QUrl url() const override;
    [[nodiscard]] QString title() const override;

    [[nodiscard]] WebView &view() const { return m_view; }
    [[nodiscard]] QQuickItem *item() const { return m_item.get(); }
    [[nodiscard]] bool hasWaitingLoad() const { return m_waiting.has_value(); }
    // Takes the page's WebEngineView item; it waits out of sight until its view is in the window, and does
    // the load that waited for it.
    void attach(std::unique_ptr<QQuickItem> item);
    // Lays the page over its view's item (filling it), or parks it out of sight when `host` is none.
    void place(QQuickItem *host);
    // The engine is going away: the page lets go of its item and does nothing from now on.
    void detach();

private Q_SLOTS:
    void loadReported(int status, const QUrl &url, const QString &error);
    void pageChanged();

private:
    void start(const WebRequest &request);

    QuickWebEngine *m_engine;
    WebView &m_view;
    std::unique_ptr<QQuickItem> m_item;
    QPointer<QQuickItem> m_host;
    std::optional<WebRequest> m_waiting; // a load asked for before the page had its item
};

} // namespace vk
