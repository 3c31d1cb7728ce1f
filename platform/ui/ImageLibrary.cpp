// Named picture lookup with a cache.
#include "platform/ui/ImageLibrary.h"

#include <QLoggingCategory>

// This category carries decode()'s warnings and debug lines.
Q_LOGGING_CATEGORY(lcImages, "vk.images")

namespace vk {

ImageLibrary::ImageLibrary(QString prefix)
    : m_prefix(std::move(prefix))
{
}

Image ImageLibrary::named(const QString &name) const
{
    // The cache is checked first. A pending prefetch is then awaited with get(), which blocks
    // until its decoding finishes, and is removed. A failed decode is cached too, as a null image,
    // so a missing name is tried only once.
    auto it = m_cache.constFind(name);
    if (it != m_cache.constEnd())
        return *it;
    QImage image;
    if (auto decoding = m_decoding.find(name); decoding != m_decoding.end()) {
        image = decoding->get();
        m_decoding.erase(decoding);
    } else {
        image = decode(m_prefix, name);
    }
    Image result(name, image);
    m_cache.insert(name, result);
    return result;
}

void ImageLibrary::prefetch(const QStringList &names)
{
    for (const QString &name : names) {
        // Names already cached or already decoding are skipped. Each other name starts std::async
        // with launch::async, and the lambda copies prefix and name so the thread does not touch
        // this object.
        if (m_cache.contains(name) || m_decoding.contains(name))
            continue;
        m_decoding.insert(name, std::async(std::launch::async, [prefix = m_prefix, name] {
            return decode(prefix, name);
        }).share());
    }
}

QImage ImageLibrary::decode(const QString &prefix, const QString &name)
{
    QString file = name;
    // Any dot anywhere in the name keeps it as it is; otherwise ".png" is added, so "icons/back"
    // becomes prefix + "icons/back.png".
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".png");
    QImage image(prefix + file);
    if (image.isNull())
        qCWarning(lcImages) << "no picture named" << name;
    else
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qCDebug(lcImages) << "loaded" << name << image.size();
    return image;
}

} // namespace vk
