// vakonett-server: plays the match service, member site, other sites and push backend on loopback.
#include "ServerApp.h"
#include "ServerConfig.h"
#include "ServerOptions.h"

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char **argv)
{
    std::string error;
    bool help = false;
    const auto options = vk::ServerOptions::parse(argc, argv, error, help);
    if (help) {
        std::cout << vk::ServerOptions::usage();
        return 0;
    }
    if (!options) {
        std::cerr << "vakonett-server: " << error << "\n\n" << vk::ServerOptions::usage();
        return 2;
    }
    const auto config = vk::ServerConfig::load(options->configFile, error);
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

    vk::ServerApp app(*config, *options);
    if (!app.start(error)) {
        std::cerr << "vakonett-server: " << error << "\n";
        return 1;
    }
    if (options->demo) {
        std::cout << "demo member e-mail: " << app.config().demoMemberEmail() << "\n"
                  << "demo member password: " << app.config().demoMemberPassword() << "\n";
    }
    if (const auto member = app.benchmarkMember())
        std::cout << "benchmark member: " << *member << "\n";
    std::cout << "vakonett-server ready" << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "vakonett-server: stopping\n";
    app.stop();
    return 0;
}
