// Password sign-in: failed attempts limited per client address and per account, and every check at one cost
// and within a bounded amount of memory.
#include "server/match/SignInGuard.h"

#include "server/common/Crypto.h"
#include "server/common/Timestamps.h"
#include "server/store/MemberStore.h"
#include "server/store/SignInAttempts.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace vk::server {

namespace {

// Subjects are kept as fingerprints: the store holds no address a stranger tried, and any length fits a key.
std::string accountSubject(std::string_view email)
{
    // Addresses compare ignoring case, so "Kari@…" and "kari@…" share one count.
    std::string subject = "account:";
    std::transform(email.begin(), email.end(), std::back_inserter(subject),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return Crypto::fingerprint(subject);
}

std::string addressSubject(std::string_view address)
{
    return Crypto::fingerprint("address:" + std::string(address));
}

} // namespace

SignInGuard::SignInGuard(MemberStore &members, SignInAttempts &attempts)
    : SignInGuard(members, attempts, Limits {})
{
}

SignInGuard::SignInGuard(MemberStore &members, SignInAttempts &attempts, Limits limits)
    : m_members(members)
    , m_attempts(attempts)
    , m_limits(limits)
    , m_decoyHash(Crypto::hashPassword(Crypto::randomBytes(16)).value_or(""))
    , m_checks(std::clamp<std::ptrdiff_t>(limits.checkSlots, 0, concurrentChecks))
{
}

SignInGuard::Result SignInGuard::signIn(
    std::string_view email, std::string_view password, std::string_view address)
{
    const auto now = Timestamps::now();
    const auto since = now - m_limits.windowSeconds;
    const std::string account = accountSubject(email);
    const std::string client = addressSubject(address);
    if (m_attempts.failuresSince(client, since) >= m_limits.failuresPerAddress
        || m_attempts.failuresSince(account, since) >= m_limits.failuresPerAccount) {
        ++m_refusedLimited;
        return { Outcome::Limited, std::nullopt };
    }
    auto found = m_members.findForSignIn(std::string(email));
    const auto verified = verify(found ? std::optional(found->second) : std::nullopt, password);
    if (!verified) {
        ++m_refusedBusy;
        return { Outcome::Busy, std::nullopt };
    }
    if (*verified) {
        m_attempts.clear(account);
        // A suspended member gets the refusal anyone gets, after the same check.
        if (found->first.suspended) {
            ++m_refusedSuspended;
            return { Outcome::Refused, std::nullopt };
        }
        return { Outcome::SignedIn, std::move(found->first) };
    }
    m_attempts.recordFailure(client, since, now);
    m_attempts.recordFailure(account, since, now);
    ++m_refusedCredentials;
    return { Outcome::Refused, std::nullopt };
}

SignInGuard::Refusals SignInGuard::refusals() const
{
    return { m_refusedCredentials.load(), m_refusedSuspended.load(), m_refusedLimited.load(),
        m_refusedBusy.load() };
}

std::optional<bool> SignInGuard::verify(const std::optional<std::string> &hash, std::string_view password)
{
    if (!m_checks.try_acquire_for(m_limits.checkWait))
        return std::nullopt;
    // The decoy is checked in full as well: the time taken must not tell whether the account exists.
    const bool matches = Crypto::verifyPassword(hash.value_or(m_decoyHash), password);
    m_checks.release();
    return hash && matches;
}

} // namespace vk::server
