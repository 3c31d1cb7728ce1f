// The app's named pictures, loaded once from the resources rendered at build time.
#pragma once

#include "platform/ui/Image.h"

#include <QHash>

namespace vk {

class ImageLibrary final
{
public:
    // Pictures are looked up as <prefix><name>, with ".png" added when the name has no extension.
    explicit ImageLibrary(QString prefix = QStringLiteral(":/images/"));

    [[nodiscard]] Image named(const QString &name) const;
    [[nodiscard]] bool contains(const QString &name) const { return !named(name).isNull(); }

private:
    QString m_prefix;
    mutable QHash<QString, Image> m_cache;
};

} // namespace vk
