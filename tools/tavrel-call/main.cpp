// tavrel-call: signs on silently, runs one remote procedure and prints its reply lines.
#include "CallCommand.h"

#include "RemoteCall.h"
#include "base/MessageBox.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/Transport.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"

#include "version/BuildVersion.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kExitFailed = 1;

constexpr int kExitUsage = 2;

// Texts from the server reach the terminal only with their control characters escaped.
void PrintError(const QString& text) {
    std::cerr << "tavrel-call: " << PrintableText(text, true).toLocal8Bit().constData() << std::endl;
}

// Reads one line from the terminal without echoing it.
std::string AskHidden(const char* prompt) {
    std::cerr << prompt << std::flush;
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << std::endl;
    return line;
}

// "access;verify" from TAVREL_CODES, else asked for on the terminal; empty when neither.
QString SignOnCodes() {
    const QByteArray fromEnvironment = qgetenv("TAVREL_CODES");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    if (!isatty(STDIN_FILENO))
        return {};
    const std::string access = AskHidden("Access code: ");
    const std::string verify = AskHidden("Verify code: ");
    if (access.empty() || verify.empty())
        return {};
    return QString::fromLocal8Bit(access) + u';' + QString::fromLocal8Bit(verify);
}

// Reply data goes out as it came, unless it would be shown on a terminal. The lines are written
// as they are found, a block at a time, never gathered into a list.
void WriteReply(const QString& reply, bool terminal) {
    constexpr qsizetype kBlock = 64 * 1024;
    QString block;
    block.reserve(kBlock + 1);
    auto flush = [&block] {
        const QByteArray bytes = block.toLocal8Bit();
        std::cout.write(bytes.constData(), bytes.size());
        block.clear();
    };
    ForEachReplyLine(reply, [&](QStringView line) {
        if (terminal)
            block += PrintableText(line.toString());
        else
            block += line;
        block += u'\n';
        if (block.size() >= kBlock)
            flush();
    });
    flush();
    std::cout.flush();
}

void LoadArguments(TTelvar& broker, const CallCommand& command) {
    broker.SetClearParameters(true);
    broker.SetRemoteProcedure(command.Procedure);
    for (int i = 0; i < command.Arguments.size(); ++i) {
        const CallArgument& argument = command.Arguments[i];
        TParamRecord& param = broker.Param()[i];
        param.PType = argument.Type;
        param.Value = argument.Value;
        for (const auto& [subscript, value] : argument.Entries)
            param.Mult.Set(subscript, value);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const auto command = ParseCallCommand(app.arguments().mid(1), error);
    if (!command) {
        PrintError(error);
        std::cerr << CallUsage().toLocal8Bit().constData();
        return kExitUsage;
    }
    if (command->Help) {
        std::cout << CallUsage().toLocal8Bit().constData();
        return 0;
    }
    if (command->Version) {
        std::cout << "tavrel-call " << TavrelBuildVersion() << "\n";
        return 0;
    }
    const QString codes = SignOnCodes();
    if (codes.isEmpty()) {
        PrintError(u"no access and verify codes: set TAVREL_CODES or run on a terminal"_s);
        return kExitUsage;
    }

    // Nothing here can show a window; anything the layer would show goes to stderr.
    SetMessageBoxHandler([](const TMessageBoxRequest& request) {
        PrintError(request.Caption + u": "_s + request.Text);
        return request.DefaultButton == mbNone ? int(mbOK) : int(request.DefaultButton);
    });

    if (command->MaxReplyBytes > 0)
        TQKBWinsock::SetMaxReplyBytes(static_cast<std::size_t>(command->MaxReplyBytes));
    TTelvar& broker = EnsureSharedBroker(&app);
    broker.SetAccessVerifyCodes(codes);
    int status = 0;
    try {
        OpenBrokerConnection(command->Server, command->Port, false);
        if (!command->Context.isEmpty() && !SetAppContext(command->Context)) {
            PrintError(u"the server did not grant the context "_s + command->Context);
            status = kExitFailed;
        } else {
            broker.SetRPCTimeLimit(kCallTimeLimitSeconds);
            LoadArguments(broker, *command);
            WriteReply(broker.strCall(), isatty(STDOUT_FILENO));
        }
    } catch (const EBrokerError& e) {
        std::cerr << PrintableText(QString::fromLatin1(e.what()), true).toLocal8Bit().constData()
                  << std::endl;
        // Why the sign-on did not complete (never the codes themselves).
        if (e.Code == kCodeSignOnNotCompleted && !broker.LogIn().ErrorText.isEmpty())
            std::cerr << PrintableText(broker.LogIn().ErrorText, true).toLocal8Bit().constData() << std::endl;
        status = kExitFailed;
    } catch (const std::exception& e) {
        // A request that cannot be built (a value too long for its count, a name too long):
        // nothing went out.
        PrintError(QString::fromLatin1(e.what()));
        status = kExitFailed;
    }
    try {
        broker.SetConnected(false);
    } catch (const EBrokerError&) {
        // The goodbye of a connection that is gone already.
    }
    FreeSharedBroker();
    return status;
}
