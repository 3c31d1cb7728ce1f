// Named picture lookup with a cache.
#include "platform/ui/ImageLibrary.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImages, "vk.images")

namespace vk {

ImageLibrary::ImageLibrary(QString prefix)
    : m_prefix(std::move(prefix))
{
}

Image ImageLibrary::named(const QString &name) const
{
    auto it = m_cache.constFind(name);
    if (it != m_cache.constEnd())
        return *it;
    QString file = name;
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".png");
    QImage image(m_prefix + file);
    if (image.isNull())
        qCWarning(lcImages) << "no picture named" << name;
    else
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qCDebug(lcImages) << "loaded" << name << image.size();
    Image result(name, image);
    m_cache.insert(name, result);
    return result;
}

} // namespace vk
