// Picture downloads through a persistent cache that revalidates with the server and falls back to its copy.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QUrl>
#include <functional>
#include <optional>

namespace vk {

class PictureCache
{
public:
    using PictureHandler = std::function<void(std::optional<QImage>)>;
    using DataHandler = std::function<void(std::optional<QByteArray>)>;

    virtual ~PictureCache() = default;

    // Delivers the picture (none when neither the server nor the cache has one) on the main thread.
    // A cached copy is revalidated with the server (a 304 answer reuses it) and stands in when the load
    // fails, for as long as it is fresh.
    virtual void fetch(const QUrl &url, PictureHandler done) = 0;
    // A plain download without the cache; may be called from any thread, `done` runs on the main thread.
    virtual void download(const QUrl &url, DataHandler done) = 0;
};

} // namespace vk
