// Recording web pages.
#include "fakes/FakeWebEngine.h"

#include <algorithm>

namespace vk {

FakeWebPage::FakeWebPage(WebView &view, FakeWebEngine &engine)
    : m_view(view)
    , m_engine(engine)
{
    m_engine.m_pages.push_back(this);
}

FakeWebPage::~FakeWebPage()
{
    std::erase(m_engine.m_pages, this);
}

std::vector<WebView *> FakeWebEngine::webViews() const
{
    std::vector<WebView *> views;
    for (const FakeWebPage *page : m_pages)
        views.push_back(&page->view());
    return views;
}

void FakeWebPage::startLoad()
{
    m_title.clear();
    m_view.pageDidStartLoad();
}

void FakeWebPage::load(const WebRequest &request)
{
    m_loads.push_back(request);
    m_history.resize(size_t(m_index + 1));
    m_history.push_back(request.url);
    m_index = int(m_history.size()) - 1;
    startLoad();
}

void FakeWebPage::reload()
{
    ++m_reloads;
    startLoad();
}

void FakeWebPage::goBack()
{
    if (canGoBack()) {
        --m_index;
        startLoad();
    }
}

void FakeWebPage::goForward()
{
    if (canGoForward()) {
        ++m_index;
        startLoad();
    }
}

QUrl FakeWebPage::url() const
{
    return m_index >= 0 ? m_history[size_t(m_index)] : QUrl();
}

void FakeWebPage::finishLoad(const QString &title)
{
    m_title = title;
    m_view.pageDidFinishLoad();
}

} // namespace vk
