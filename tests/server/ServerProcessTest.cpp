// The vakonett-server executable: flags, the ready line, the demo credentials and a clean stop on SIGTERM.
#include "TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace vk::server::test {
namespace {

// One run of the executable with its standard output (and, when asked, its log) read line by line.
class ServerProcess final
{
public:
    explicit ServerProcess(const std::vector<std::string> &arguments, bool withLog = false)
    {
        const char *fromEnvironment = std::getenv("VAKONETT_SERVER_BIN");
        const char *binary = fromEnvironment ? fromEnvironment : VAKONETT_SERVER_BUILT_AT;
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            if (withLog)
                ::dup2(out[1], STDERR_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char *> argv { const_cast<char *>(binary) };
            for (const auto &argument : arguments)
                argv.push_back(const_cast<char *>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(binary, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_output = out[0];
    }

    ~ServerProcess()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }

    // Lines up to and including the first that equals last, or all lines until the output ends or time runs
    // out.
    std::vector<std::string> readLinesUntil(const std::string &last, std::chrono::seconds timeout)
    {
        return readLinesUntil([&last](const std::string &line) { return line == last; }, timeout);
    }
    // The same up to the first line that isLast holds for.
    std::vector<std::string> readLinesUntil(
        const std::function<bool(const std::string &)> &isLast, std::chrono::seconds timeout)
    {
        std::vector<std::string> lines;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string pending;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready { m_output, POLLIN, 0 };
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (isLast(lines.back()))
                    return lines;
            }
        }
        if (!pending.empty())
            lines.push_back(pending);
        return lines;
    }

    void signal(int number) { ::kill(m_pid, number); }

    // The exit status, or -1 when the process did not end in time or ended by a signal.
    int wait(std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(20'000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    bool m_exited = false;
};

class ServerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vakonett-server-process-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_directory = pattern;
        std::ofstream(m_directory / "config.json") << TestServer::configJson();
    }
    void TearDown() override { std::filesystem::remove_all(m_directory); }

    std::filesystem::path m_directory;
};

TEST_F(ServerProcessTest, DemoRunPrintsTheCredentialsAndTheReadyLineAndStopsOnSigterm)
{
    const int offset = TestServer::freePortOffset();
    ServerProcess server({ "--config", (m_directory / "config.json").string(), "--data-dir",
        (m_directory / "data").string(), "--port-offset", std::to_string(offset), "--demo" });
    const auto lines = server.readLinesUntil("vakonett-server ready", std::chrono::seconds(60));
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "vakonett-server ready");
    std::string printed;
    for (const auto &line : lines)
        printed += line + "\n";
    EXPECT_NE(printed.find(TestServer::demoEmail), std::string::npos) << printed;
    EXPECT_NE(printed.find(TestServer::demoPassword), std::string::npos) << printed;

    // The demo member signs in, with matches, pictures and schools, on the shifted port.
    httplib::Client match("127.0.0.1", 18480 + offset);
    match.set_read_timeout(std::chrono::seconds(40)); // the password check takes long in a sanitizer build
    const auto signIn
        = match.Get("/php/tarvik_login.php?email=demo%40test.vakonett&password=demo-passord-%C6%D8%C5");
    ASSERT_TRUE(signIn) << httplib::to_string(signIn.error());
    const auto record = nlohmann::json::parse(signIn->body, nullptr, false);
    EXPECT_EQ(record["matches"].size(), 1u);
    EXPECT_EQ(record["images"].size(), 2u);
    EXPECT_GE(record["schools"].size(), 10u);
    EXPECT_EQ(record["profilepic"].get<std::string>().rfind(
                  "http://127.0.0.1:" + std::to_string(18480 + offset) + "/php/images/image", 0),
        0u);
    // The user list is for members signed in by the session cookie the sign-in set.
    const auto setCookie = signIn->get_header_value("Set-Cookie");
    const auto users = nlohmann::json::parse(
        match.Get("/php/getAllUsers.php", { { "Cookie", setCookie.substr(0, setCookie.find(';')) } })->body,
        nullptr, false)["users"];
    EXPECT_GT(users.size(), 50u);

    // Another process reads what the server committed, twice. The server's connections must keep their locks
    // on the file: had the server closed another descriptor of it, they would be gone, the reader would take
    // itself for the last user and remove the write-ahead log on closing, and the server's later writes would
    // go to a log nobody else reads.
    const std::string me = record["userID"].get<std::string>();
    const httplib::Headers session { { "Cookie", setCookie.substr(0, setCookie.find(';')) } };
    const auto dislikesReadOutside = [&] {
        sqlite3 *reader = nullptr;
        sqlite3_stmt *count = nullptr;
        int found = -1;
        if (sqlite3_open_v2(
                (m_directory / "data" / "vakonett.db").c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr)
                == SQLITE_OK
            && sqlite3_prepare_v2(reader,
                   ("SELECT count(*) FROM verdicts WHERE verdict = 'dislike' AND from_id = " + me).c_str(),
                   -1, &count, nullptr)
                == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            found = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(reader);
        return found;
    };
    for (const char *toId : { "3", "4" })
        ASSERT_EQ(match.Get("/php/addDislike.php?fromid=" + me + "&toid=" + toId, session)->status, 200);
    EXPECT_EQ(dislikesReadOutside(), 2);
    for (const char *toId : { "5", "6" })
        ASSERT_EQ(match.Get("/php/addDislike.php?fromid=" + me + "&toid=" + toId, session)->status, 200);
    EXPECT_EQ(dislikesReadOutside(), 4);

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(std::chrono::seconds(15)), 0);
}

TEST_F(ServerProcessTest, ALineBreakInARequestPathCannotForgeALogLine)
{
    const int offset = TestServer::freePortOffset();
    ServerProcess server({ "--config", (m_directory / "config.json").string(), "--data-dir",
                             (m_directory / "data").string(), "--port-offset", std::to_string(offset) },
        true);
    ASSERT_EQ(server.readLinesUntil("vakonett-server ready", std::chrono::seconds(60)).back(),
        "vakonett-server ready");
    httplib::Client match("127.0.0.1", 18480 + offset);
    match.Get("/php/nothing%0Amatch-service%20GET%20/php/forged.php%20200%0D");
    // Its one line, escaped. (Read up to it, not up to a later request's line: each request has a connection
    // of its own, and a later one may be logged first.)
    const std::string escaped
        = "match-service GET /php/nothing\\nmatch-service GET /php/forged.php 200\\r 404";
    const auto lines = server.readLinesUntil(escaped, std::chrono::seconds(10));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), escaped);
    for (const auto &line : lines)
        EXPECT_NE(line.rfind("match-service GET /php/forged.php", 0), 0u) << line;
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(std::chrono::seconds(15)), 0);
}

TEST_F(ServerProcessTest, JsonLogLinesAdminPortAndAStopThatAnswersAWaitingLongPoll)
{
    const int offset = TestServer::freePortOffset();
    const int adminPort = TestServer::adminBasePort + offset;
    ServerProcess server({ "--config", (m_directory / "config.json").string(), "--data-dir",
                             (m_directory / "data").string(), "--port-offset", std::to_string(offset),
                             "--log-format", "json", "--admin-port", std::to_string(adminPort) },
        true);
    ASSERT_EQ(server.readLinesUntil("vakonett-server ready", std::chrono::seconds(60)).back(),
        "vakonett-server ready");
    httplib::Client admin("127.0.0.1", adminPort);
    const auto health = admin.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    // A path with a line break and a byte that is not UTF-8 still makes one JSON line.
    httplib::Client match("127.0.0.1", 18480 + offset);
    match.Get("/php/nothing%0A%FF");
    const auto lines = server.readLinesUntil(
        [](const std::string &line) { return line.find("/php/nothing") != std::string::npos; },
        std::chrono::seconds(10));
    ASSERT_FALSE(lines.empty());
    const auto logged = nlohmann::json::parse(lines.back(), nullptr, false);
    ASSERT_TRUE(logged.is_object()) << lines.back();
    EXPECT_EQ(logged["site"], "match-service");
    EXPECT_EQ(logged["path"], "/php/nothing\n\xEF\xBF\xBD");
    EXPECT_EQ(logged["status"], 404);
    EXPECT_TRUE(logged["time"].is_string());

    // A long poll waiting when the stop comes is answered (empty) before the process ends.
    httplib::Client push("127.0.0.1", 18487 + offset);
    push.set_read_timeout(std::chrono::seconds(40));
    push.set_default_headers({ { "X-Push-Application-Id", TestServer::pushApplicationId },
        { "X-Push-Client-Key", TestServer::pushClientKey } });
    const auto installation = nlohmann::json::parse(
        push.Post("/push/installations", R"({"deviceToken":"0c0d","deviceType":"desktop","badge":0})",
                "application/json")
            ->body)["installationId"]
                                  .get<std::string>();
    auto poll = std::async(std::launch::async,
        [&] { return push.Get("/push/installations/" + installation + "/notifications?wait=25"); });
    for (int i = 0; i < 400; ++i) {
        const auto figures = admin.Get("/metrics");
        if (figures && figures->body.find("\nvakonett_waiting_long_polls 1\n") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    server.signal(SIGTERM);
    const auto answer = poll.get();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(nlohmann::json::parse(answer->body, nullptr, false)["notifications"].size(), 0u);
    EXPECT_EQ(server.wait(std::chrono::seconds(15)), 0);
}

// Each directory (the data directory too) that is not 0700 and each file that is not 0600, with its mode.
std::vector<std::string> notPrivate(const std::filesystem::path &directory)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    const auto check = [&found](const fs::path &path, fs::perms wanted) {
        const auto mode = fs::symlink_status(path).permissions();
        if (mode != wanted)
            found.push_back(path.string() + " " + std::to_string(static_cast<int>(mode)));
    };
    check(directory, fs::perms::owner_all);
    for (const auto &entry : fs::recursive_directory_iterator(directory))
        check(entry.path(),
            entry.is_directory() ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return found;
}

TEST_F(ServerProcessTest, TheDataDirectoryIsTheOwnersAloneAlsoWhereAnEarlierRunLeftItOpen)
{
    namespace fs = std::filesystem;
    const auto data = m_directory / "data";
    const auto run = [&](const char *what) {
        const int offset = TestServer::freePortOffset();
        ServerProcess server({ "--config", (m_directory / "config.json").string(), "--data-dir",
            data.string(), "--port-offset", std::to_string(offset) });
        ASSERT_EQ(server.readLinesUntil("vakonett-server ready", std::chrono::seconds(60)).back(),
            "vakonett-server ready")
            << what;
        // While it runs: SQLite's log and shared-memory files exist only then.
        for (const char *name :
            { "vakonett.db", "vakonett.db-wal", "vakonett.db-shm", "secret.key", "images" })
            EXPECT_TRUE(fs::exists(data / name)) << what << ": " << name;
        const auto open = notPrivate(data);
        EXPECT_TRUE(open.empty()) << what << ": " << ::testing::PrintToString(open);
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait(std::chrono::seconds(15)), 0) << what;
    };
    run("a new data directory");

    // As an earlier version left it: everything readable to all, and a picture of its own.
    const auto readable
        = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    const auto listable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
        | fs::perms::others_read | fs::perms::others_exec;
    const auto picture = data / "images" / "0f0e1d2c-3b4a-4958-8776-655443322110.jpg";
    std::ofstream(picture) << "JPEG";
    for (const auto &entry : fs::recursive_directory_iterator(data))
        fs::permissions(entry.path(), entry.is_directory() ? listable : readable);
    fs::permissions(data, listable);
    ASSERT_FALSE(notPrivate(data).empty());
    run("an earlier run's data directory");
    EXPECT_TRUE(fs::exists(picture));
}

TEST_F(ServerProcessTest, FlagsAreChecked)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        { { "--help" }, 0 },
        { {}, 2 },
        { { "--config" }, 2 },
        { { "--config", "/nonexistent/config.json" }, 2 },
        { { "--config", (m_directory / "config.json").string(), "--port-offset", "lots" }, 2 },
        { { "--config", (m_directory / "config.json").string(), "--unknown" }, 2 },
        { { "--config", (m_directory / "config.json").string(), "--log-format", "xml" }, 2 },
        { { "--config", (m_directory / "config.json").string(), "--admin-port", "70000" }, 2 },
    };
    for (const auto &c : cases) {
        ServerProcess server(c.arguments);
        server.readLinesUntil("", std::chrono::seconds(10));
        EXPECT_EQ(server.wait(std::chrono::seconds(10)), c.status)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

} // namespace
} // namespace vk::server::test
