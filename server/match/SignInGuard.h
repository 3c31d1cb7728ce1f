// Password sign-in: failed attempts limited per client address and per account, and every check at one cost
// and within a bounded amount of memory.
#pragma once

#include "server/store/Member.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

namespace vk::server {

class MemberStore;
class SignInAttempts;

class SignInGuard final
{
public:
    struct Limits
    {
        int failuresPerAccount = 5;
        int failuresPerAddress = 30;
        std::int64_t windowSeconds = 15 * 60;
        // How long a check waits for one of the running ones to end before the answer is "busy".
        std::chrono::milliseconds checkWait { 5'000 };
        // Checks that may run at once, up to concurrentChecks.
        std::ptrdiff_t checkSlots = concurrentChecks;
    };
    // Each check holds the hash's working memory (64 MB): only this many run at once, the rest wait.
    static constexpr std::ptrdiff_t concurrentChecks = 2;

    // Busy: no check could start within the wait (a flood of attempts); nothing was checked or counted.
    enum class Outcome { SignedIn, Refused, Limited, Busy };
    struct Result
    {
        Outcome outcome = Outcome::Refused;
        std::optional<Member> member;
    };

    // With the limits a server keeps.
    SignInGuard(MemberStore &members, SignInAttempts &attempts);
    SignInGuard(MemberStore &members, SignInAttempts &attempts, Limits limits);

    [[nodiscard]] const Limits &limits() const { return m_limits; }

    // Sign-ins refused since the start, by cause (a wrong password and an unknown address are one cause).
    struct Refusals
    {
        std::uint64_t credentials = 0;
        std::uint64_t suspended = 0;
        std::uint64_t limited = 0;
        std::uint64_t busy = 0;
    };
    [[nodiscard]] Refusals refusals() const;

    // Checks the password of the account with that e-mail address for a client at `address`. Limited, without
    // a check, while the account or the address has used up its failures in the window.
    [[nodiscard]] Result signIn(std::string_view email, std::string_view password, std::string_view address);

private:
    // None when no check could start in time.
    [[nodiscard]] std::optional<bool> verify(
        const std::optional<std::string> &hash, std::string_view password);

    MemberStore &m_members;
    SignInAttempts &m_attempts;
    Limits m_limits;
    // An unknown address is checked against this hash, so that it costs what a known one costs.
    std::string m_decoyHash;
    std::counting_semaphore<concurrentChecks> m_checks;
    std::atomic<std::uint64_t> m_refusedCredentials { 0 };
    std::atomic<std::uint64_t> m_refusedSuspended { 0 };
    std::atomic<std::uint64_t> m_refusedLimited { 0 };
    std::atomic<std::uint64_t> m_refusedBusy { 0 };
};

} // namespace vk::server
