// How one run of the server is set up: from the command line, or by a test that starts it in-process.
#include "server/ServerOptions.h"

#include "server/http/InputRules.h"
#include "server/store/Database.h"

#include <string_view>

namespace vk::server {

std::optional<ServerOptions> ServerOptions::parse(
    int argc, const char *const *argv, std::string &error, bool &help)
{
    ServerOptions options;
    bool hasConfig = false;
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        const auto next = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (flag == "--help" || flag == "-h") {
            help = true;
            return std::nullopt;
        } else if (flag == "--demo") {
            options.demo = true;
        } else if (flag == "--test-hooks") {
            options.testHooks = true;
        } else if (flag == "--no-request-log") {
            options.logRequests = false;
        } else if (flag == "--without-candidate-search") {
            options.candidateSearch = false;
        } else if (flag == "--config" || flag == "--data-dir" || flag == "--database" || flag == "--listen"
            || flag == "--port-offset" || flag == "--generate-members" || flag == "--connections-per-address"
            || flag == "--max-connections" || flag == "--requests-per-session" || flag == "--workers"
            || flag == "--admin-port" || flag == "--log-format") {
            const auto value = next();
            if (!value)
                return std::nullopt;
            if (flag == "--config") {
                options.configFile = std::string(*value);
                hasConfig = true;
            } else if (flag == "--data-dir") {
                options.dataDir = std::string(*value);
            } else if (flag == "--database") {
                options.database = std::string(*value);
                if (!Database::isPostgresAddress(options.database)) {
                    error = "--database needs a postgresql:// address";
                    return std::nullopt;
                }
            } else if (flag == "--listen") {
                options.listenAddress = std::string(*value);
            } else if (flag == "--log-format") {
                if (*value != "text" && *value != "json") {
                    error = "--log-format is text or json";
                    return std::nullopt;
                }
                options.jsonLog = *value == "json";
            } else if (flag == "--admin-port") {
                const auto number = InputRules::integer(*value);
                if (!number || *number < 1 || *number > 65535) {
                    error = "--admin-port needs a port from 1 to 65535";
                    return std::nullopt;
                }
                options.adminPort = static_cast<int>(*number);
            } else {
                const auto number = InputRules::integer(*value);
                const int limit = flag == "--port-offset" ? 60000 : 10'000'000;
                const bool isCap = flag != "--port-offset" && flag != "--generate-members";
                const int least = isCap ? 1 : 0;
                if (!number || *number < least || *number > limit) {
                    error = std::string(flag) + " needs a whole number from " + std::to_string(least);
                    return std::nullopt;
                }
                (flag == "--port-offset"                   ? options.portOffset
                        : flag == "--generate-members"     ? options.generateMembers
                        : flag == "--max-connections"      ? options.maxConnections
                        : flag == "--requests-per-session" ? options.requestsPerSession
                        : flag == "--workers"              ? options.workers
                                                           : options.connectionsPerAddress)
                    = static_cast<int>(*number);
            }
        } else {
            error = "unknown flag " + std::string(flag);
            return std::nullopt;
        }
    }
    if (!hasConfig) {
        error = "--config FILE is required";
        return std::nullopt;
    }
    return options;
}

std::string ServerOptions::usage()
{
    return "usage: vakonett-server --config FILE [options]\n"
           "\n"
           "Plays the match service, the member site (live and test), the public, ticket and shop sites and "
           "the\n"
           "push backend on the addresses of the config file, for the Vakonett app.\n"
           "\n"
           "  --config FILE          the JSON settings shared with the app (required)\n"
           "  --data-dir DIR         where the store, pictures and key are kept (default ./server-data)\n"
           "  --database URL         keep the store in PostgreSQL "
           "(postgresql://user:password@host:port/name)\n"
           "                         instead of SQLite in the data directory; servers may share it, each\n"
           "                         with the same key file and pictures (a shared data directory)\n"
           "  --listen ADDR          the address to listen on (default 127.0.0.1)\n"
           "  --port-offset N        add N to every port, also in the addresses the server presents\n"
           "  --demo                 seed the demo community into an empty data directory\n"
           "  --generate-members N   add N generated members (for benchmarks) to a fresh data directory\n"
           "  --max-connections N    connections the process holds open on all sites together; when all\n"
           "                         are taken, the one idle longest is closed for a new one (default "
           "20000)\n"
           "  --connections-per-address N\n"
           "                         connections one client network (IPv4 /24, IPv6 /64) may hold open, the\n"
           "                         trusted proxy's excepted (default 256)\n"
           "  --requests-per-session N\n"
           "                         requests one signed-in member may have in progress at once; more are\n"
           "                         answered 429 (default 8)\n"
           "  --workers N            threads that run requests against the store (default: cores + 4)\n"
           "  --admin-port PORT      serve /healthz and /metrics on 127.0.0.1:PORT (never on another "
           "address)\n"
           "  --log-format FORMAT    text (default) or json: one JSON object a line\n"
           "  --no-request-log       log no line per answered request (failures are still logged)\n"
           "  --test-hooks           serve /test/ endpoints for end-to-end tests (never on a real server)\n"
           "  --without-candidate-search\n"
           "                         serve no /php/getCandidates.php: apps then search the user list\n"
           "  --help                 show this text\n"
           "\n"
           "Prints \"vakonett-server ready\" once every site listens; stops on SIGINT or SIGTERM.\n";
}

} // namespace vk::server
