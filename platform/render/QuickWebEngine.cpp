// The WebEngine pages of the product, and WebEngine's start when the first of them loads.
#include "platform/render/QuickWebEngine.h"

#include "platform/render/QuickWebPage.h"
#include "platform/render/WebEngineModule.h"
#include "platform/ui/WebView.h"

#include <QLibrary>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

// Loads the web engine module on demand and gives pages their Quick items. Pages join the list in
// createPage and leave it through forget. allowStart opens a one-way gate and sends each page with
// a waiting load through needed. needed starts the module once and builds an item from the
// WebPage.qml component. A failed load sets m_unavailable, so later calls return false without
// trying the paths again.
Q_LOGGING_CATEGORY(lcWebEngine, "vk.render.web")

namespace vk {

QuickWebEngine::QuickWebEngine(QQmlEngine &engine, QQuickItem &parking)
    : m_engine(engine)
    , m_parking(parking)
{
}

QuickWebEngine::~QuickWebEngine()
{
    // Iterates over a copy, so the loop still holds if a detach changes m_pages.
    for (QuickWebPage *page : std::vector(m_pages))
        page->detach();
    m_pages.clear();
    // The module stays loaded: WebEngine cannot be unloaded from a running process.
    m_module.reset();
}

std::unique_ptr<WebPage> QuickWebEngine::createPage(WebView &view)
{
    auto page = std::make_unique<QuickWebPage>(*this, view);
    m_pages.push_back(page.get());
    return page;
}

std::vector<WebView *> QuickWebEngine::webViews() const
{
    std::vector<WebView *> views;
    views.reserve(m_pages.size());
    for (QuickWebPage *page : m_pages)
        views.push_back(&page->view());
    return views;
}

void QuickWebEngine::allowStart()
{
    // Only the first call does anything; later calls return at once.
    if (std::exchange(m_startAllowed, true))
        return;
    for (QuickWebPage *page : std::vector(m_pages)) {
        if (page->hasWaitingLoad())
            needed(*page);
    }
}

void QuickWebEngine::needed(QuickWebPage &page)
{
    // Does nothing before allowStart, for a page that already has an item, or when the module
    // cannot be loaded.
    if (!m_startAllowed || page.item() || !start())
        return;
    if (auto item = createItem())
        page.attach(std::move(item));
}

bool QuickWebEngine::start()
{
    if (m_module)
        return true;
    if (m_unavailable)
        return false;
    QString errors;
    // Paths are tried in order, and the first library that exports the entry point is used; each
    // failure's error is gathered for the single warning.
    for (const QString &path : m_modulePaths) {
        QLibrary library(path);
        auto *create = reinterpret_cast<CreateWebEngineModule *>(library.resolve(kCreateWebEngineModule));
        if (create) {
            m_module.reset(create());
            break;
        }
        errors += QStringLiteral("\n  ") + library.errorString();
    }
    if (!m_module) {
        // Without WebEngine the views stay blank; the app goes on.
        qCWarning(lcWebEngine).noquote() << "cannot load the web engine module:" << errors;
        m_unavailable = true;
        return false;
    }
    // The component exists only once a module loaded, so createItem is reached only after start
    // succeeded.
    m_component
        = std::make_unique<QQmlComponent>(&m_engine, QUrl(QStringLiteral("qrc:/vk/render/qml/WebPage.qml")));
    qCInfo(lcWebEngine) << "web engine started";
    started(*m_module);
    return true;
}

std::unique_ptr<QQuickItem> QuickWebEngine::createItem()
{
    // The unique_ptr deletes a result that is not a QQuickItem; ownership is released only after
    // the cast succeeds.
    std::unique_ptr<QObject> object(m_component->create());
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item) {
        qCWarning(lcWebEngine) << "cannot create a web page:" << m_component->errorString();
        return nullptr;
    }
    object.release();
    return std::unique_ptr<QQuickItem>(item);
}

void QuickWebEngine::forget(QuickWebPage *page)
{
    std::erase(m_pages, page);
    if (m_module)
        m_module->forget(page);
}

} // namespace vk
