// The test token service as a program of its own, for the demo: listens on 127.0.0.1 (at a free
// port unless --port names one), writes "listening on 127.0.0.1:PORT" as its first line, and
// issues signed assertions for the demo workstation certificate until it is stopped.
#include "TokenServicePeer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    unsigned short port = 0;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        bool ok = false;
        if (args[i] == QStringLiteral("--port") && i + 1 < args.size())
            port = args[++i].toUShort(&ok);
        if (!ok) {
            std::fprintf(stderr, "usage: tavrel-test-token-service [--port N]\n");
            return 2;
        }
    }
    try {
        TTokenServicePeer::TOptions options;
        options.Port = port;
        TTokenServicePeer service(options);
        std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(service.Port()));
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel-test-token-service: %s\n", e.what());
        return 1;
    }
}
