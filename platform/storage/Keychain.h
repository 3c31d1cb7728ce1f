// Generic password items in the platform's secure credential store, synchronous to the caller.
#pragma once

#include <QString>
#include <optional>

namespace vk {

class Keychain
{
public:
    virtual ~Keychain() = default;

    // None when the item is absent or the store cannot be read.
    [[nodiscard]] virtual std::optional<QString> password(const QString &item) = 0;
    virtual bool setPassword(const QString &item, const QString &value) = 0;
    // True when the item is gone afterwards (also when it was never there).
    virtual bool remove(const QString &item) = 0;
};

} // namespace vk
