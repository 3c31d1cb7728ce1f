// The service's secrets: sealing of opaque ids and addresses, password hashes, random tokens and ids.
#include "server/common/Crypto.h"

#include "server/common/Encoding.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vk::server {

// The key array in the header holds 32 bytes, so the secretbox key size must match for m_key to be
// passed as the key directly.
static_assert(crypto_secretbox_KEYBYTES == 32);

namespace {

// Succeeds only when the file holds exactly size bytes: a short read, a read error or any byte
// beyond size fails it, so a truncated or oversized key file is refused as damaged.
bool readAll(int fd, unsigned char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    char extra;
    return ::read(fd, &extra, 1) == 0;
}

// Loops because write may take fewer bytes than asked; the fsync puts the key on disk before open
// renames it into place.
bool writeAll(int fd, const unsigned char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

} // namespace

// An existing key file is only read; a new key is made only when open fails with ENOENT, so an
// unreadable file is reported rather than silently replaced.
std::unique_ptr<Crypto> Crypto::open(const std::filesystem::path &keyFile, std::string &error)
{
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return nullptr;
    }
    std::unique_ptr<Crypto> crypto(new Crypto);
    int fd = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const bool ok = readAll(fd, crypto->m_key.data(), crypto->m_key.size());
        ::close(fd);
        if (!ok) {
            error = "the key file " + keyFile.string() + " is damaged";
            return nullptr;
        }
        return crypto;
    }
    if (errno != ENOENT) {
        error = "cannot read " + keyFile.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    crypto_secretbox_keygen(crypto->m_key.data());
    // The key is written to keyFile plus ".new" and then renamed, so keyFile holds either a whole
    // key or nothing, never a partial one.
    const auto partial = keyFile.string() + ".new";
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || !writeAll(fd, crypto->m_key.data(), crypto->m_key.size()) || ::close(fd) != 0
        || std::rename(partial.c_str(), keyFile.c_str()) != 0) {
        error = "cannot write " + keyFile.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return crypto;
}

// The result is nonce, then MAC and ciphertext of "purpose:plain", in unpadded base64url. For
// purpose "uid" and plain "42", the message "uid:42" is 6 bytes, giving 24 + 16 + 6 = 46 bytes, or
// 62 characters. A fresh random nonce makes two seals of the same value differ.
std::string Crypto::seal(std::string_view purpose, std::string_view plain) const
{
    std::string message;
    message.reserve(purpose.size() + 1 + plain.size());
    message.append(purpose).append(":").append(plain);
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(message.data()), message.size(), nonce, m_key.data());
    return Encoding::base64Url(out);
}

// Refuses text that is not base64url, too short to hold a nonce and MAC, or fails authentication
// with this key.
std::optional<std::string> Crypto::unseal(std::string_view purpose, std::string_view sealed) const
{
    const auto bytes = Encoding::fromBase64Url(sealed);
    if (!bytes || bytes->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(bytes->data());
    const std::size_t boxSize = bytes->size() - crypto_secretbox_NONCEBYTES;
    std::string message(boxSize - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
            nonce + crypto_secretbox_NONCEBYTES, boxSize, nonce, m_key.data())
        != 0)
        return std::nullopt;
    // The purpose prefix binds a sealed value to its use: text sealed as "uid" does not unseal as
    // "email". Plain text may be empty ("uid:" gives "").
    if (message.size() <= purpose.size() || message.compare(0, purpose.size(), purpose) != 0
        || message[purpose.size()] != ':')
        return std::nullopt;
    return message.substr(purpose.size() + 1);
}

// Uses libsodium's interactive cost limits; the encoded hash string carries its own salt and
// parameters, which verifyPassword reads back.
std::optional<std::string> Crypto::hashPassword(std::string_view password)
{
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::nullopt;
    return std::string(hash);
}

bool Crypto::verifyPassword(const std::string &hash, std::string_view password)
{
    // An empty stored hash never matches, without calling into libsodium.
    return !hash.empty() && crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string Crypto::randomBytes(std::size_t count)
{
    std::string out(count, '\0');
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string Crypto::newUuid()
{
    auto bytes = randomBytes(16);
    // Sets the version nibble to 4 and the two variant bits to 10, as RFC 4122 requires for random
    // UUIDs.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    // Encoding::hex gives lower case, which is then cut 8-4-4-4-12.
    const std::string hex = Encoding::hex(bytes);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-"
        + hex.substr(20);
}

// Checks only the 36-character hyphenated shape; any case is accepted and the version and variant
// bits are not checked.
bool Crypto::isUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

std::string Crypto::fingerprint(std::string_view secret)
{
    unsigned char digest[32];
    // Unkeyed 32-byte BLAKE2b (crypto_generichash), written as 64 hex characters.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(secret.data()),
        secret.size(), nullptr, 0);
    return Encoding::hex(std::string_view(reinterpret_cast<const char *>(digest), sizeof digest));
}

bool Crypto::equalInConstantTime(std::string_view a, std::string_view b)
{
    // Compare fingerprints so that neither the content nor the length leaks through the timing.
    const auto fa = fingerprint(a);
    const auto fb = fingerprint(b);
    // Both fingerprints are always 64 characters, so sodium_memcmp compares equal lengths whatever
    // the inputs were.
    return sodium_memcmp(fa.data(), fb.data(), fa.size()) == 0;
}

} // namespace vk::server
