// The service's secrets: sealing of opaque ids and addresses, password hashes, random tokens and ids.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vk::server {

class Crypto final
{
public:
    // Reads the sealing key from keyFile, or makes one there (mode 0600) on first start.
    [[nodiscard]] static std::unique_ptr<Crypto> open(
        const std::filesystem::path &keyFile, std::string &error);

    // Opaque URL-safe text that only this service can read back, bound to a purpose ("uid", "email").
    [[nodiscard]] std::string seal(std::string_view purpose, std::string_view plain) const;
    [[nodiscard]] std::optional<std::string> unseal(std::string_view purpose, std::string_view sealed) const;

    [[nodiscard]] static std::optional<std::string> hashPassword(std::string_view password);
    [[nodiscard]] static bool verifyPassword(const std::string &hash, std::string_view password);

    [[nodiscard]] static std::string randomBytes(std::size_t count);
    // A lower-case random UUID (version 4).
    [[nodiscard]] static std::string newUuid();
    [[nodiscard]] static bool isUuid(std::string_view text);
    // A one-way fingerprint (hex) of a token, so that stored tokens cannot be replayed from the store.
    [[nodiscard]] static std::string fingerprint(std::string_view secret);
    [[nodiscard]] static bool equalInConstantTime(std::string_view a, std::string_view b);

private:
    Crypto() = default;

    std::array<unsigned char, 32> m_key {};
};

} // namespace vk::server
