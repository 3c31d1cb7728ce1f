// Runs one of the operator's commands in-process on a test server's store, as the operator runs it beside
// the server.
#pragma once

#include "TestServer.h"

#include "server/admin/OperatorCommands.h"

#include <sstream>
#include <string>
#include <vector>

namespace vk::server::test {

struct OperatorCommand
{
    int status = -1;
    std::string out;
    std::string err;

    // words: the command and its arguments; the store's flags are added.
    static OperatorCommand run(const TestServer &server, std::vector<std::string> words)
    {
        return runOn(server.dataDir(), server.databaseAddress(), std::move(words));
    }
    static OperatorCommand runOn(
        const std::filesystem::path &dataDir, const std::string &database, std::vector<std::string> words)
    {
        words.insert(words.begin(), "vakonett-server");
        words.insert(words.end(), { "--data-dir", dataDir.string() });
        if (!database.empty())
            words.insert(words.end(), { "--database", database });
        std::vector<const char *> argv;
        for (const auto &word : words)
            argv.push_back(word.c_str());
        std::ostringstream out, err;
        OperatorCommand result;
        result.status = OperatorCommands::run(static_cast<int>(argv.size()), argv.data(), out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
};

} // namespace vk::server::test
