// vakonett-server: plays the match service, member site, other sites and push backend on loopback.
#include "server/ServerApp.h"
#include "server/ServerConfig.h"
#include "server/ServerOptions.h"
#include "server/admin/OperatorCommands.h"
#include "server/demo/MemberGenerator.h"

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc > 1 && vk::server::OperatorCommands::isCommand(argv[1]))
        return vk::server::OperatorCommands::run(argc, argv, std::cout, std::cerr);
    std::string error;
    bool help = false;
    const auto options = vk::server::ServerOptions::parse(argc, argv, error, help);
    if (help) {
        std::cout << vk::server::ServerOptions::usage() << "\n" << vk::server::OperatorCommands::usage();
        return 0;
    }
    if (!options) {
        std::cerr << "vakonett-server: " << error << "\n\n" << vk::server::ServerOptions::usage();
        return 2;
    }
    const auto config = vk::server::ServerConfig::load(options->configFile, error);
    if (!config) {
        std::cerr << "vakonett-server: " << error << "\n";
        return 2;
    }

    // Every thread started from here on leaves these signals to the wait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    vk::server::ServerApp app(*config, *options);
    if (!app.start(error)) {
        std::cerr << "vakonett-server: " << error << "\n";
        return 1;
    }
    if (options->demo) {
        std::cout << "demo member e-mail: " << app.config().demoMemberEmail() << "\n"
                  << "demo member password: " << app.config().demoMemberPassword() << "\n";
        if (!app.config().demoMember2Email().empty())
            std::cout << "second demo member e-mail: " << app.config().demoMember2Email() << "\n"
                      << "second demo member password: " << app.config().demoMember2Password() << "\n";
    }
    if (const auto member = app.benchmarkMember())
        std::cout << "benchmark member: " << *member << "\n"
                  << "benchmark member e-mail: " << vk::server::MemberGenerator::emailOf(1) << "\n";
    std::cout << "vakonett-server ready" << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "vakonett-server: stopping\n";
    app.stop();
    return 0;
}
