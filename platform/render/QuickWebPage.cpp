// WebEngine pages: loading with header fields and basic-auth credentials, navigation, and load reports.
#include "platform/render/QuickWebPage.h"

#include "platform/core/Redact.h"
#include "platform/render/QuickWebEngine.h"
#include "platform/render/WebEngineModule.h"
#include "platform/ui/WebView.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebEngine)

namespace vk {

namespace {
// QWebEngineLoadingInfo::LoadStatus, as WebPage.qml reports it (this side links no WebEngine).
enum LoadStatus { LoadStarted, LoadStopped, LoadSucceeded, LoadFailed };
} // namespace

QuickWebPage::QuickWebPage(QuickWebEngine &engine, WebView &view)
    : m_engine(&engine)
    , m_view(view)
{
}

void QuickWebPage::attach(std::unique_ptr<QQuickItem> item)
{
    m_item = std::move(item);
    // Where its view's item asked the page to be before it had one.
    QQuickItem *host = std::exchange(m_host, nullptr);
    place(host);
    connect(
        m_item.get(), SIGNAL(loadReport(int, QUrl, QString)), this, SLOT(loadReported(int, QUrl, QString)));
    connect(m_item.get(), SIGNAL(urlChanged()), this, SLOT(pageChanged()));
    connect(m_item.get(), SIGNAL(titleChanged()), this, SLOT(pageChanged()));
    if (m_waiting)
        start(*std::exchange(m_waiting, std::nullopt));
}

QuickWebPage::~QuickWebPage()
{
    detach();
}

void QuickWebPage::detach()
{
    m_waiting.reset();
    if (m_engine) {
        m_engine->forget(this);
        m_engine = nullptr;
    }
    if (m_item) {
        m_item->disconnect(this);
        m_item.reset();
    }
}

void QuickWebPage::load(const WebRequest &request)
{
    if (m_item) {
        start(request);
        return;
    }
    m_waiting = request;
    if (m_engine)
        m_engine->needed(*this);
}

void QuickWebPage::start(const WebRequest &request)
{
    QUrl url = request.url;
    WebEngineModule::Headers headers = request.headers;
    if (!url.userInfo().isEmpty()) {
        // Credentials in the address are sent as basic authorisation, both up front and when the server
        // asks, and are kept out of the page's address (which is shown and logged).
        const QByteArray credential
            = (url.userName(QUrl::FullyDecoded) + QLatin1Char(':') + url.password(QUrl::FullyDecoded))
                  .toUtf8();
        headers.append({ QByteArrayLiteral("Authorization"), "Basic " + credential.toBase64() });
        m_item->setProperty("authOrigin",
            url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                .toString());
        m_item->setProperty("authUser", url.userName(QUrl::FullyDecoded));
        m_item->setProperty("authPassword", url.password(QUrl::FullyDecoded));
        url.setUserInfo(QString());
    } else {
        m_item->setProperty("authOrigin", QString());
        m_item->setProperty("authUser", QString());
        m_item->setProperty("authPassword", QString());
    }
    m_item->setProperty("authAnswered", false);
    if (m_engine && m_engine->module())
        m_engine->module()->expect(this, url, headers);
    qCDebug(lcWebEngine) << "load" << redactUrl(url);
    m_item->setProperty("url", url);
}

void QuickWebPage::reload()
{
    if (m_item)
        QMetaObject::invokeMethod(m_item.get(), "reload");
}

void QuickWebPage::goBack()
{
    if (m_item)
        QMetaObject::invokeMethod(m_item.get(), "goBack");
}

void QuickWebPage::goForward()
{
    if (m_item)
        QMetaObject::invokeMethod(m_item.get(), "goForward");
}

void QuickWebPage::stop()
{
    m_waiting.reset();
    if (m_item)
        QMetaObject::invokeMethod(m_item.get(), "stop");
}

bool QuickWebPage::canGoBack() const
{
    return m_item && m_item->property("canGoBack").toBool();
}

bool QuickWebPage::canGoForward() const
{
    return m_item && m_item->property("canGoForward").toBool();
}

QUrl QuickWebPage::url() const
{
    if (m_item)
        return m_item->property("url").toUrl();
    // The address the page will show, without the credentials it is never shown with.
    return m_waiting ? m_waiting->url.adjusted(QUrl::RemoveUserInfo) : QUrl();
}

QString QuickWebPage::title() const
{
    return m_item ? m_item->property("title").toString() : QString();
}

void QuickWebPage::place(QQuickItem *host)
{
    if (!m_item) {
        m_host = host; // where the item goes when it comes
        return;
    }
    QQuickItem *parent = host ? host : (m_engine ? &m_engine->parking() : nullptr);
    if (m_host != host) {
        if (m_host)
            m_host->disconnect(this);
        m_host = host;
        // When the view leaves the window its item goes, and the page goes back to the parking place.
        if (host)
            connect(host, &QObject::destroyed, this, [this] { place(nullptr); });
    }
    if (m_item->parentItem() != parent)
        m_item->setParentItem(parent);
    m_item->setZ(0); // above the view's own fill, under its subviews
    m_item->setPosition(QPointF());
    m_item->setSize(host ? host->size() : QSizeF(m_view.frame().size()));
}

void QuickWebPage::loadReported(int status, const QUrl &url, const QString &error)
{
    switch (status) {
    case LoadStarted:
        m_view.pageDidStartLoad();
        break;
    case LoadSucceeded:
        qCDebug(lcWebEngine) << "loaded" << redactUrl(url);
        if (m_engine)
            m_engine->pageLoaded(m_view);
        m_view.pageDidFinishLoad(); // may end this page
        break;
    case LoadStopped:
        m_view.pageDidFailLoad(QStringLiteral("cancelled"));
        break;
    case LoadFailed:
        qCInfo(lcWebEngine) << "load failed" << redactUrl(url) << error;
        m_view.pageDidFailLoad(error);
        break;
    default:
        break;
    }
}

void QuickWebPage::pageChanged()
{
    m_view.pageDidChange();
}

} // namespace vk
