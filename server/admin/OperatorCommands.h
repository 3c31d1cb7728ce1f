// The operator's commands beside running the server: moderation of reported members, backup and restore.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

class OperatorCommands final
{
public:
    // Whether the word (the program's first argument) names a command.
    [[nodiscard]] static bool isCommand(std::string_view word);
    // Runs the command argv[1] with its arguments; the exit status (0 done, 1 failed, 2 wrong use).
    static int run(int argc, const char *const *argv, std::ostream &out, std::ostream &err);
    [[nodiscard]] static std::string usage();

private:
    struct Invocation
    {
        std::string command;
        std::vector<std::string> arguments;
        std::filesystem::path dataDir = "server-data";
        std::string database;
        std::filesystem::path to;
        std::filesystem::path from;
    };

    static int reports(const Invocation &invocation, std::ostream &out, std::ostream &err);
    static int suspension(const Invocation &invocation, bool suspend, std::ostream &out, std::ostream &err);
    static int backup(const Invocation &invocation, std::ostream &out, std::ostream &err);
    static int restore(const Invocation &invocation, std::ostream &out, std::ostream &err);
};

} // namespace vk::server
