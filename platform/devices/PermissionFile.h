// A small file in the data directory that remembers the member's answer to a permission question.
#pragma once

#include <QString>
#include <optional>

namespace vk {

class PermissionFile final
{
public:
    // An empty path remembers nothing (every run asks anew).
    explicit PermissionFile(QString path)
        : m_path(std::move(path))
    {
    }

    // "granted" or "denied", none when never asked.
    [[nodiscard]] std::optional<QString> answer() const;
    void store(const QString &answer) const;

private:
    QString m_path;
};

} // namespace vk
