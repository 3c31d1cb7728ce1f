// The operator's commands beside running the server: moderation of reported members, backup and restore.
#include "server/admin/OperatorCommands.h"

#include "server/http/InputRules.h"
#include "server/http/LogText.h"
#include "server/store/Database.h"
#include "server/store/MemberStore.h"
#include "server/store/ModerationStore.h"
#include "server/store/StoreBackup.h"
#include "server/store/UserListCache.h"

#include <array>
#include <ctime>
#include <iomanip>
#include <memory>
#include <optional>

namespace vk::server {

namespace {

constexpr std::array commands { "reports", "suspend", "unsuspend", "backup", "restore" };

std::string utcTime(std::int64_t seconds)
{
    const std::time_t time = seconds;
    std::tm parts {};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::unique_ptr<Database> openStore(
    const std::filesystem::path &dataDir, const std::string &database, std::ostream &err)
{
    if (database.empty() && !std::filesystem::is_regular_file(StoreBackup::storeFile(dataDir))) {
        err << "vakonett-server: there is no store in " << dataDir.string() << " (see --data-dir)\n";
        return nullptr;
    }
    std::string error;
    auto store
        = Database::open(database.empty() ? StoreBackup::storeFile(dataDir).string() : database, error);
    if (!store)
        err << "vakonett-server: " << error << "\n";
    return store;
}

} // namespace

bool OperatorCommands::isCommand(std::string_view word)
{
    for (const char *command : commands) {
        if (word == command)
            return true;
    }
    return false;
}

int OperatorCommands::run(int argc, const char *const *argv, std::ostream &out, std::ostream &err)
{
    Invocation invocation;
    invocation.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (!flag.starts_with("--")) {
            invocation.arguments.emplace_back(flag);
            continue;
        }
        if (i + 1 >= argc) {
            err << "vakonett-server: " << flag << " needs a value\n\n" << usage();
            return 2;
        }
        const std::string value = argv[++i];
        if (flag == "--data-dir") {
            invocation.dataDir = value;
        } else if (flag == "--database") {
            if (!Database::isPostgresAddress(value)) {
                err << "vakonett-server: --database needs a postgresql:// address\n";
                return 2;
            }
            invocation.database = value;
        } else if (flag == "--to") {
            invocation.to = value;
        } else if (flag == "--from") {
            invocation.from = value;
        } else if (flag != "--config") {
            err << "vakonett-server: unknown flag " << flag << "\n\n" << usage();
            return 2;
        }
    }
    const bool wantsMember = invocation.command == "suspend" || invocation.command == "unsuspend";
    if (invocation.arguments.size() != (wantsMember ? 1u : 0u)) {
        err << "vakonett-server: " << invocation.command
            << (wantsMember ? " needs one member" : " takes no member") << "\n\n"
            << usage();
        return 2;
    }
    if (invocation.command == "reports")
        return reports(invocation, out, err);
    if (wantsMember)
        return suspension(invocation, invocation.command == "suspend", out, err);
    if (invocation.command == "backup")
        return backup(invocation, out, err);
    return restore(invocation, out, err);
}

int OperatorCommands::reports(const Invocation &invocation, std::ostream &out, std::ostream &err)
{
    const auto store = openStore(invocation.dataDir, invocation.database, err);
    if (!store)
        return 1;
    const auto reported = ModerationStore(*store).reported();
    if (reported.empty()) {
        out << "no reports\n";
        return 0;
    }
    out << "member  reports  reporters-24h  latest (UTC)         status     name <e-mail>\n";
    for (const auto &member : reported) {
        out << std::setw(6) << member.memberId << "  " << std::setw(7) << member.reports << "  "
            << std::setw(13) << member.recentReporters << "  " << utcTime(member.latestAt) << "  "
            << (member.suspended ? "suspended" : "active   ") << "  " << LogText::escape(member.displayName)
            << " <" << LogText::escape(member.email) << ">\n";
    }
    return 0;
}

int OperatorCommands::suspension(
    const Invocation &invocation, bool suspend, std::ostream &out, std::ostream &err)
{
    const auto store = openStore(invocation.dataDir, invocation.database, err);
    if (!store)
        return 1;
    // A member by id, or by the e-mail address the reports list shows.
    const std::string &named = invocation.arguments.front();
    std::optional<std::int64_t> memberId = InputRules::id(named);
    if (!memberId && named.find('@') != std::string::npos) {
        UserListCache userList(*store);
        if (const auto found = MemberStore(*store, userList).findForSignIn(named))
            memberId = found->first.id;
    }
    if (!memberId) {
        err << "vakonett-server: no member " << LogText::escape(named) << "\n";
        return 1;
    }
    ModerationStore moderation(*store);
    switch (suspend ? moderation.suspend(*memberId) : moderation.unsuspend(*memberId)) {
    case ModerationStore::Outcome::NoMember:
        err << "vakonett-server: no member " << *memberId << "\n";
        return 1;
    case ModerationStore::Outcome::Unchanged:
        out << "member " << *memberId << (suspend ? " was suspended already" : " was not suspended")
            << (suspend ? "; any new sessions are ended\n" : "\n");
        return 0;
    case ModerationStore::Outcome::Done:
        out << "member " << *memberId
            << (suspend ? " suspended: hidden, signed out and refused at sign-in\n"
                        : " is no longer suspended\n");
        return 0;
    }
    return 1;
}

int OperatorCommands::backup(const Invocation &invocation, std::ostream &out, std::ostream &err)
{
    if (invocation.to.empty()) {
        err << "vakonett-server: backup needs --to FILE\n";
        return 2;
    }
    const auto result = StoreBackup::make(invocation.dataDir, invocation.database.empty(), invocation.to);
    if (!result.ok) {
        err << "vakonett-server: " << result.message << "\n";
        return 1;
    }
    out << "backup written to " << invocation.to.string() << " (" << result.files
        << " files beside the store)\n";
    if (!result.message.empty())
        out << result.message << "\n";
    return 0;
}

int OperatorCommands::restore(const Invocation &invocation, std::ostream &out, std::ostream &err)
{
    if (invocation.from.empty()) {
        err << "vakonett-server: restore needs --from FILE\n";
        return 2;
    }
    const auto result = StoreBackup::restore(invocation.from, invocation.dataDir);
    if (!result.ok) {
        err << "vakonett-server: " << result.message << "\n";
        return 1;
    }
    out << "restored into " << invocation.dataDir.string() << " (" << result.files
        << " files beside the store)\n";
    if (!result.message.empty())
        out << result.message << "\n";
    return 0;
}

std::string OperatorCommands::usage()
{
    return "usage: vakonett-server COMMAND [arguments] [--data-dir DIR] [--database URL]\n"
           "\n"
           "The operator's commands, on the store of a server that may be running (--data-dir and "
           "--database\n"
           "as the server has them; --config is accepted and not needed):\n"
           "\n"
           "  reports                reported members, with their counts: those reported by several members\n"
           "                         within a day first, then by their newest report\n"
           "  suspend MEMBER         hide the member (id or e-mail address) from the others, end the "
           "member's\n"
           "                         sessions and refuse the member's sign-in\n"
           "  unsuspend MEMBER       undo suspend\n"
           "  backup --to FILE       copy the SQLite store (consistent while the server runs), the key and "
           "the\n"
           "                         pictures into FILE; with --database only the key and the pictures (use\n"
           "                         pg_dump for the database)\n"
           "  restore --from FILE    put a backup back into an empty data directory (the server\n"
           "                         stopped); all of it is checked first, and nothing is changed when it\n"
           "                         is refused\n";
}

} // namespace vk::server
