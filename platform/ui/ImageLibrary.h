// The app's named pictures, loaded once from the resources rendered at build time.
#pragma once

#include "platform/ui/Image.h"

#include <QHash>
#include <QStringList>
#include <future>

namespace vk {

class ImageLibrary final
{
public:
    // Pictures are looked up as <prefix><name>, with ".png" added when the name has no extension.
    explicit ImageLibrary(QString prefix = QStringLiteral(":/images/"));

    [[nodiscard]] Image named(const QString &name) const;
    [[nodiscard]] bool contains(const QString &name) const { return !named(name).isNull(); }
    // Starts decoding these pictures on threads of their own while the caller goes on (a start's first
    // screen); named() then finds them ready, or waits only for the rest of their decoding.
    void prefetch(const QStringList &names);

private:
    [[nodiscard]] static QImage decode(const QString &prefix, const QString &name);

    QString m_prefix;
    mutable QHash<QString, Image> m_cache;
    mutable QHash<QString, std::shared_future<QImage>> m_decoding;
};

} // namespace vk
