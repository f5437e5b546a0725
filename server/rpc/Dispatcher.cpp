/*
 * Takes a call from procedure name to reply bytes: it looks the name up, checks the session's
 * sign-on state, leases a database connection, runs the handler and turns what it throws into a
 * sentence for the client. A write runs in a transaction together with its lock check and audit
 * row, while a read may leave an access row once it has answered. Run yields plain text plus a
 * flag, and Call chooses the framing of the reply from that flag.
 */
#include "server/rpc/Dispatcher.h"

#include "server/Log.h"
#include "server/Settings.h"
#include "server/rpc/RecordLockGuard.h"
#include "server/store/Database.h"
#include "server/store/DatabasePool.h"

#include "broker/wire/Reply.h"

#include <cstdint>

namespace {

// Returns an empty string when the call may go on, otherwise the sentence for the client.
// TAccess::Anyone matches none of the tests and so passes in any state.
std::string AccessRefusal(const TProcedureEntry& entry, const TSessionState& session) {
    // The locks and the context of a connection were granted to its user; another user on the same
    // connection would inherit them, so he signs on over a new connection instead.
    if (entry.Access == TAccess::NotSignedOn && session.UserId != 0)
        return "This connection is already signed on; a second sign-on is refused and nothing was changed. "
               "Connect again to sign on as another user.";
    if (entry.Access == TAccess::SignOn && session.UserId == 0)
        return "Sign-on is required: the remote procedure " + entry.Name + " is available after sign-on.";
    // User 0 is told of both steps, sign-on and context; a signed-on user only of the context he
    // lacks.
    if (entry.Access == TAccess::ApplicationContext) {
        if (session.UserId == 0)
            return "Application context has not been created: the remote procedure " + entry.Name +
                   " is available after sign-on and the creation of the application context.";
        if (!session.Contexts.contains(std::string(kApplicationContext)))
            return "Application context has not been created: the remote procedure " + entry.Name +
                   " requires the context " + std::string(kApplicationContext) + ".";
    }
    return {};
}

// The patient a read declared PatientOfArgument returns: the argument's first "^"-piece.
std::int64_t PatientOfArgument(const TRpcArgs& args, std::size_t argument) {
    // An absent or list argument reads as empty, so the loop does not run and the result is 0, as
    // it is for text that is not a number.
    const std::string text = args.Literal(argument);
    std::int64_t patient = 0;
    for (const char c : text.substr(0, text.find('^'))) {
        // Tested before multiplying: a value of at most (INT64_MAX - 9) / 10 still fits after
        // times ten plus 9. "12^x" gives 12, "12a" gives 0.
        if (c < '0' || c > '9' || patient > (INT64_MAX - 9) / 10)
            return 0;
        patient = patient * 10 + (c - '0');
    }
    return patient;
}

} // namespace

std::string TDispatcher::Run(TSessionState& session, const std::string& procedure,
                             std::vector<TWireArgument> args, bool& refused) {
    // True from the start, so that each early return and each catch reports a refusal; cleared
    // only when the write is committed or the read recorded.
    refused = true;
    // Stamped before the checks, so a refused call also shows that the client is still there.
    session.LastCall->store(FClock.Now().time_since_epoch().count());
    const TProcedureEntry* entry = FTable.Find(procedure);
    if (!entry) {
        // The access refusal below uses the same counter, so the two places together log at most
        // one line per session.
        if (++session.Faults == 1)
            LogLine(TLogPriority::Warning, "session " + std::to_string(session.Id) +
                                               " refused unknown procedure " + LogValue(procedure));
        return "Remote procedure '" + procedure + "' doesn't exist on the server.";
    }
    if (std::string why = AccessRefusal(*entry, session); !why.empty()) {
        if (++session.Faults == 1)
            LogLine(TLogPriority::Warning, "session " + std::to_string(session.Id) + " refused " +
                                               LogValue(procedure) + ": not permitted yet");
        return why;
    }

    const TRpcArgs rpcArgs(std::move(args));
    const std::string unsaved = entry->Write == TWrite::Yes ? "; nothing was saved." : ".";
    try {
        // Acquired inside the try so that a failure here also becomes reply text. Declared before
        // ctx and tx, which use its database and are destroyed first.
        auto lease = FPool.Acquire();
        // The budget belongs to the session but the connection to the pool, so they are tied
        // together anew for each call.
        lease->LimitWrites(&session.Writes, FSettings.SessionWritesPerMinute);
        TRpcContext ctx(*lease, session, FClock, FLocks, FSettings);
        ctx.SetAccessLog(FAccessLog);
        std::string reply;
        if (entry->Write == TWrite::Yes) {
            // An exception from the lock check, the handler or the audit insert skips Commit, so
            // the change and its audit row are kept or dropped together.
            TTransaction tx(*lease);
            RequireDeclaredLock(ctx, entry->Lock, rpcArgs);
            reply = entry->Handler(ctx, rpcArgs);
            // General row for handlers that called neither Audit nor AuditedElsewhere; patient 0
            // is stored as null.
            if (!ctx.Audited())
                ctx.Audit(procedure, 0, "");
            tx.Commit();
        } else {
            // A handler that throws leaves no access row from here. NamedByHandler matches neither
            // branch below, because that handler records its own.
            reply = entry->Handler(ctx, rpcArgs);
            // In the spool before the reply goes: an answered read is on file even if the server
            // is killed next.
            if (entry->Reads.What == TPatientRead::TWhat::PatientOfArgument)
                ctx.RecordAccess(procedure, PatientOfArgument(rpcArgs, entry->Reads.Argument), "");
            else if (entry->Reads.What == TPatientRead::TWhat::Clinic)
                ctx.RecordAccess(procedure, 0, "clinic");
        }
        refused = false;
        return reply;
    } catch (const ERpcRefusedQuietly& e) {
        // This catch must stay ahead of the one for ERpcRefused, its base class: the first match
        // wins, and the other order would log these refusals.
        return e.what();
    } catch (const ERpcRefused& e) {
        LogLine(TLogPriority::Warning, "session " + std::to_string(session.Id) + " refused " + procedure +
                                           ": " + LogValue(e.what(), kLogLineLimit / 4));
        return e.what();
    } catch (const EWriteRateExceeded& e) {
        if (session.Writes.FirstRefusal())
            LogLine(TLogPriority::Warning, "session " + std::to_string(session.Id) + " refused " +
                                               LogValue(procedure) + ": writes faster than " +
                                               std::to_string(FSettings.SessionWritesPerMinute) +
                                               " a minute");
        return e.what();
    } catch (const EDurabilityError& e) {
        // Whether the commit lasted is unknown here, so this reply cannot use the "nothing was
        // saved" ending.
        LogLine(TLogPriority::Error, "session " + std::to_string(session.Id) +
                                         " could not sync the commit of " + procedure + ": " +
                                         LogValue(e.what(), kLogLineLimit / 4));
        return "The server could not make sure that " + procedure +
               " reached the disk: it may have been saved. Look at the record before entering it again.";
    } catch (const EDatabaseError& e) {
        // The exception's own text goes only to the log; the client gets a general sentence, here
        // and in the last catch.
        LogLine(TLogPriority::Error, "session " + std::to_string(session.Id) + " database failure in " +
                                         procedure + ": " + LogValue(e.what(), kLogLineLimit / 4));
        return "The server could not complete " + procedure + " because of a database problem" + unsaved;
    } catch (const std::exception& e) {
        LogLine(TLogPriority::Error, "session " + std::to_string(session.Id) + " failure in " + procedure +
                                         ": " + LogValue(e.what(), kLogLineLimit / 4));
        return "The server could not complete " + procedure + unsaved;
    }
}

std::string TDispatcher::Call(TSessionState& session, const std::string& procedure,
                              std::vector<TWireArgument> args) {
    // Answers and refusals both arrive as plain text, so only this flag tells them apart.
    bool refused = false;
    std::string text = Run(session, procedure, std::move(args), refused);
    return refused ? BuildErrorReply(text) : BuildReply(text);
}
