// Test PictureCache: records fetches and downloads; the test answers them, or sets pictures answered at once.
#pragma once

#include "platform/core/RunLoop.h"
#include "platform/net/PictureCache.h"

#include <QList>
#include <QMap>

namespace vk {

class FakePictureCache final : public PictureCache
{
public:
    explicit FakePictureCache(RunLoop &loop)
        : m_loop(loop)
    {
    }

    void fetch(const QUrl &url, PictureHandler done) override
    {
        m_fetched << url;
        if (m_pictures.contains(url))
            m_loop.post([done = std::move(done), picture = m_pictures.value(url)] { done(picture); });
        else
            m_pendingFetches.append({ url, std::move(done) });
    }
    void download(const QUrl &url, DataHandler done) override
    {
        m_downloaded << url;
        if (m_data.contains(url))
            m_loop.post([done = std::move(done), data = m_data.value(url)] { done(data); });
        else
            m_pendingDownloads.append({ url, std::move(done) });
    }

    // From now on fetches of `url` get this answer (none = no picture) on the next turn of the loop.
    void setPicture(const QUrl &url, std::optional<QImage> picture)
    {
        m_pictures.insert(url, std::move(picture));
    }
    void setData(const QUrl &url, std::optional<QByteArray> data) { m_data.insert(url, std::move(data)); }

    // Answers every pending fetch of `url`; returns how many there were.
    int answer(const QUrl &url, const std::optional<QImage> &picture)
    {
        return answerPending(m_pendingFetches, url, picture);
    }
    int answerDownload(const QUrl &url, const std::optional<QByteArray> &data)
    {
        return answerPending(m_pendingDownloads, url, data);
    }

    [[nodiscard]] const QList<QUrl> &fetched() const { return m_fetched; }
    [[nodiscard]] const QList<QUrl> &downloaded() const { return m_downloaded; }
    [[nodiscard]] int pendingCount() const
    {
        return int(m_pendingFetches.size() + m_pendingDownloads.size());
    }

private:
    template<class Handler, class Value>
    static int answerPending(QList<QPair<QUrl, Handler>> &pending, const QUrl &url, const Value &value)
    {
        QList<Handler> handlers;
        for (qsizetype i = 0; i < pending.size();) {
            if (pending[i].first == url)
                handlers << std::move(pending.takeAt(i).second);
            else
                ++i;
        }
        for (const Handler &handler : handlers)
            handler(value);
        return int(handlers.size());
    }

    RunLoop &m_loop;
    QMap<QUrl, std::optional<QImage>> m_pictures;
    QMap<QUrl, std::optional<QByteArray>> m_data;
    QList<QPair<QUrl, PictureHandler>> m_pendingFetches;
    QList<QPair<QUrl, DataHandler>> m_pendingDownloads;
    QList<QUrl> m_fetched;
    QList<QUrl> m_downloaded;
};

} // namespace vk
