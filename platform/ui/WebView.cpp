// Web views: the model side; the page does the loading.
#include "platform/ui/WebView.h"

namespace vk {

// The frame and background are set first, and the page is created last with the finished view so
// that its callbacks have a target.
Ref<WebView> WebView::create(WebEngine &engine, const QRectF &frame)
{
    Ref<WebView> view(new WebView());
    view->setFrame(frame);
    view->setBackgroundColor(Qt::white);
    view->m_page = engine.createPage(*view);
    return view;
}

WebView::~WebView()
{
    // The page must not call back into a view that is going away.
    onDidStartLoad = nullptr;
    onDidFinishLoad = nullptr;
    onDidFailLoad = nullptr;
    // The page is destroyed here, while the view is still whole, rather than later with the other
    // members.
    m_page.reset();
}

void WebView::loadRequest(const WebRequest &request)
{
    // The request is recorded even without a page, so lastRequest shows what the app asked for.
    m_lastRequest = request;
    if (m_page)
        m_page->load(request);
}

void WebView::reload()
{
    if (m_page)
        m_page->reload();
}

void WebView::goBack()
{
    // Does nothing at the start of history.
    if (m_page && m_page->canGoBack())
        m_page->goBack();
}

void WebView::goForward()
{
    if (m_page && m_page->canGoForward())
        m_page->goForward();
}

void WebView::stopLoading()
{
    if (m_page)
        m_page->stop();
}

bool WebView::canGoBack() const
{
    return m_page && m_page->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_page && m_page->canGoForward();
}

QUrl WebView::url() const
{
    return m_page ? m_page->url() : QUrl();
}

QString WebView::title() const
{
    return m_page ? m_page->title() : QString();
}

void WebView::pageDidStartLoad()
{
    // The flag is updated before the callback runs, so the callback sees the new isLoading.
    m_loading = true;
    if (onDidStartLoad)
        onDidStartLoad(*this);
}

void WebView::pageDidFinishLoad()
{
    m_loading = false;
    // Only a finished load asks for a redraw; a failed load does not.
    setNeedsDisplay();
    if (onDidFinishLoad)
        onDidFinishLoad(*this);
}

void WebView::pageDidFailLoad(const QString &error)
{
    m_loading = false;
    if (onDidFailLoad)
        onDidFailLoad(*this, error);
}

} // namespace vk
