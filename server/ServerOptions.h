// How one run of the server is set up: from the command line, or by a test that starts it in-process.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vk::server {

struct ServerOptions
{
    std::filesystem::path configFile;
    std::filesystem::path dataDir = "server-data";
    // A "postgresql://…" address; empty for the SQLite file in the data directory.
    std::string database;
    std::string listenAddress = "127.0.0.1";
    int portOffset = 0;
    bool demo = false;
    int generateMembers = 0;
    bool logRequests = true;
    // Endpoints under /test/ that only end-to-end tests may use (record a recruit, read the SMS outbox).
    bool testHooks = false;
    bool candidateSearch = true; // serve /php/getCandidates.php
    std::chrono::milliseconds chatReplyDelay { 3000 };
    // How long a client may take to send a request's head (from connecting, or from the previous answer on
    // the connection), and its body (from the end of the head until the answer).
    std::chrono::milliseconds requestHeadDeadline { 10'000 };
    std::chrono::milliseconds requestBodyDeadline { 30'000 };
    // For writing a whole answer, plus a second for every 64 KiB of it.
    std::chrono::milliseconds answerDeadline { 30'000 };
    // Connections open at once in the whole process; the one idle longest makes room for a new one.
    int maxConnections = 20'000;
    // How many connections one client network (IPv4 /24, IPv6 /64) may hold open on all sites together; a
    // further one is closed at once. The trusted proxy is not capped.
    int connectionsPerAddress = 256;
    // Requests one session may have in progress (arrived, not yet answered) at once.
    int requestsPerSession = 8;
    // The kernel's send buffer of each connection in bytes; 0 leaves it to the kernel.
    int sendBufferBytes = 0;
    // Threads that run handlers; 0 for the number of cores plus four.
    int workers = 0;
    // The loopback port of /healthz and /metrics; 0 for none.
    int adminPort = 0;
    // Log lines as JSON objects rather than plain text.
    bool jsonLog = false;

    // Reads the flags; none with error (or with help set, for --help).
    [[nodiscard]] static std::optional<ServerOptions> parse(
        int argc, const char *const *argv, std::string &error, bool &help);
    [[nodiscard]] static std::string usage();
};

} // namespace vk::server
