// In-memory keychain for tests; can be told to refuse writes like a locked store.
#pragma once

#include "platform/storage/Keychain.h"

#include <QMap>

namespace vk {

class MemoryKeychain final : public Keychain
{
public:
    [[nodiscard]] std::optional<QString> password(const QString &item) override
    {
        const auto it = m_items.constFind(item);
        return it == m_items.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    bool setPassword(const QString &item, const QString &value) override
    {
        if (m_locked)
            return false;
        m_items.insert(item, value);
        return true;
    }
    bool remove(const QString &item) override
    {
        if (m_locked)
            return false;
        m_items.remove(item);
        return true;
    }

    // A locked keychain refuses to change, as a store without its daemon would.
    void setLocked(bool locked) { m_locked = locked; }
    [[nodiscard]] const QMap<QString, QString> &items() const { return m_items; }

private:
    QMap<QString, QString> m_items;
    bool m_locked = false;
};

} // namespace vk
