// velto-contentserver: the local content server of the online library.
//   velto-contentserver --root DIR [--port N] [--port-file FILE] [--public-name NAME] [--proxy ADDRESS]
// Listens on 127.0.0.1 (port 0: a free one), prints "listening on PORT", writes the port to
// FILE when asked, and runs until it is sent SIGINT or SIGTERM. NAME: a Host the server answers
// besides its address and "localhost"; ADDRESS: a proxy whose X-Forwarded-For is believed.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "tools/contentserver/ContentServer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    contentserver::ContentServer::Options options;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--root" && hasValue) options.root = argv[++i];
        else if (a == "--port" && hasValue) options.port = std::atoi(argv[++i]);
        else if (a == "--port-file" && hasValue) portFile = argv[++i];
        else if (a == "--public-name" && hasValue) options.publicName = argv[++i];
        else if (a == "--proxy" && hasValue) options.proxy = argv[++i];
        else {
            std::cerr << "usage: velto-contentserver --root DIR [--port N] [--port-file FILE] [--public-name NAME]"
                         " [--proxy ADDRESS]\n";
            return 2;
        }
    }
    if (options.root.empty() || options.port < 0 || options.port > 65535) {
        std::cerr << "velto-contentserver: --root DIR is needed (a folder made by velto-seed)\n";
        return 2;
    }
    try {
        contentserver::ContentServer server(options);
        const int port = server.Start();
        if (!portFile.empty()) {
            std::ofstream(portFile + ".part") << port << "\n";
            std::rename((portFile + ".part").c_str(), portFile.c_str());
        }
        std::cout << "velto-contentserver: listening on " << port << std::endl;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        while (!g_stop) pause();
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "velto-contentserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
