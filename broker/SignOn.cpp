/*
 * Signs a user on to the server over a connection that was just opened. SignOnUser takes the
 * silent way first when KernelLogIn is off, then a token, then the sign-on window; Mode and
 * KernelLogIn, changed after a failure, decide which step comes next. The steps talk to the server
 * through the broker's own arguments and results, which is why TSavedCallState brackets them.
 * Reasons for a refusal travel in LogIn().ErrorText, and details of the user go to User(). A
 * sign-on that fails in the end closes the connection and raises an error.
 */
#include "broker/SignOn.h"

#include "base/Pieces.h"
#include "broker/Telvar.h"
#include "broker/TokenRequest.h"
#include "broker/Transport.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"
#include "broker/wire/Scramble.h"

#include <unistd.h>

#include <algorithm>
#include <initializer_list>

namespace {

// Each scrambled byte comes back as one Latin-1 character; text outside Latin-1 does not survive
// the way in. The size is passed along so that a zero byte would not end the text early.
QString Scrambled(const QString& text) {
    const std::string out = ScrambleText(text.toLatin1().toStdString());
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// One call made by the sign-on: every argument a literal; the reply lines come back.
QStringList RunCall(TTelvar& broker, const QString& procedure, std::initializer_list<QString> literals) {
    broker.SetRemoteProcedure(procedure);
    broker.Param().Clear();
    int i = 0;
    for (const QString& value : literals) {
        TParamRecord& p = broker.Param()[i++];
        p.PType = TParamType::literal;
        p.Value = value;
    }
    // Call appends to the results unless ClearResults is on. SignOnUser turns it on, so the lines
    // returned belong to this call alone; other callers need it on too.
    broker.Call();
    return broker.Results();
}

// What the sign-on changes and puts back afterwards. Of LogIn only the parameters are put
// back; its outcome (the user's number, the divisions, the reason of a failure) stays, as the
// connect reports that reason.
class TSavedCallState {
public:
    explicit TSavedCallState(TTelvar& broker)
        : FBroker(broker), FProcedure(broker.RemoteProcedure()), FVersion(broker.RpcVersion()),
          FResults(broker.Results()), FClearParameters(broker.ClearParameters()),
          FClearResults(broker.ClearResults()), FKernelLogIn(broker.KernelLogIn()), FLogIn(broker.LogIn()) {
        FParam.Assign(broker.Param());
    }
    // The order matters: turning on SetClearParameters or SetClearResults empties the arguments or
    // results at once, so the flags go back before the saved contents do. The destructor also runs
    // when the sign-on leaves by an exception.
    ~TSavedCallState() {
        FBroker.SetClearParameters(FClearParameters);
        FBroker.SetClearResults(FClearResults);
        FBroker.Param().Assign(FParam);
        FBroker.SetRemoteProcedure(FProcedure);
        FBroker.SetRpcVersion(FVersion);
        FBroker.SetResults(FResults);
        FBroker.SetKernelLogIn(FKernelLogIn);
        // Copied field by field, because assigning the whole record would also wipe the DUZ, the
        // division list and ErrorText.
        TZelvoLogin& login = FBroker.LogIn();
        login.AccessCode = FLogIn.AccessCode;
        login.VerifyCode = FLogIn.VerifyCode;
        login.Mode = FLogIn.Mode;
        login.LogInHandle = FLogIn.LogInHandle;
        login.NTToken = FLogIn.NTToken;
        login.Division = FLogIn.Division;
        login.PromptDivision = FLogIn.PromptDivision;
    }
    TSavedCallState(const TSavedCallState&) = delete;
    TSavedCallState& operator=(const TSavedCallState&) = delete;

private:
    TTelvar& FBroker;
    TParams FParam;
    QString FProcedure;
    QString FVersion;
    QStringList FResults;
    bool FClearParameters;
    bool FClearResults;
    bool FKernelLogIn;
    TZelvoLogin FLogIn;
};

// The reply of "JVS AV CODE" and of the token validation, read alike.
bool ReadAccessReply(TTelvar& broker, const QStringList& reply, bool accepted, const QString& invalidText) {
    TZelvoLogin& login = broker.LogIn();
    if (accepted) {
        login.DUZ = LineAt(reply, 0);
        return true;
    }
    // A "1" at index 2 means an expired verify code, even when index 3 holds text. The server's
    // own text is used when index 0 is not "0"; a reply of "0" with text at index 3 ends in
    // `invalidText`.
    if (LineAt(reply, 2) == u"1") {
        login.ErrorText = QStringLiteral("Expired Verify Code");
    } else if (LineAt(reply, 0) != u"0" && !LineAt(reply, 3).isEmpty()) {
        login.ErrorText = LineAt(reply, 3);
    } else {
        login.ErrorText = invalidText;
    }
    return false;
}

// Sets the chosen division on the server; the sign-on counts as done whatever it answers.
void SetDivision(TTelvar& broker, const QString& station) {
    const QStringList reply = RunCall(broker, QStringLiteral("JVS DIVISION SET"), {station});
    if (LineAt(reply, 0) == u"1") {
        broker.User().Division = station;
    } else {
        broker.LogIn().ErrorText = QStringLiteral("Invalid Division");
    }
}

// The division window on a "JVS DIVISION GET" reply and the choice set on the server; false
// when the user chose none.
bool ChooseFromList(TTelvar& broker, const QStringList& reply) {
    int preselected = -1;
    const QStringList entries = DivisionEntries(reply, preselected);
    const std::optional<QString> choice = broker.SignOnPrompts().ChooseDivision(broker, entries, preselected);
    if (!choice) {
        return false;
    }
    SetDivision(broker, StationOfDivisionEntry(*choice));
    return true;
}

// "JVS SIGNON SETUP": the server's domain and account kind; true when line 5 says the user is
// signed on already (the session was handed over).
bool ReadSignOnSetup(TTelvar& broker) {
    TZelvoLogin& login = broker.LogIn();
    const QStringList setup =
        RunCall(broker, QStringLiteral("JVS SIGNON SETUP"), {QString(), QStringLiteral("1")});
    // Reset before the size test, so that a short reply cannot leave values of an earlier sign-on
    // in place. Indexes count from 0.
    login.IsProductionAccount = false;
    login.DomainName.clear();
    if (setup.size() > 7) {
        login.DomainName = LineAt(setup, 6);
        login.IsProductionAccount = LineAt(setup, 7) == u"1";
    }
    return setup.size() > 5 && LineAt(setup, 5) == u"1";
}

// A user number above "0" in line 1 signs the user on.
bool NamesAUser(const QStringList& reply) {
    // Compared as text, not as a number: "15" and "7" stand above "0", while "0", "-1" and an
    // empty line do not.
    return QString::compare(LineAt(reply, 0), QStringLiteral("0")) > 0;
}

// lmAVCodes: the access and verify codes, scrambled, in one argument; the division is asked for.
bool SignOnWithCodes(TTelvar& broker) {
    TZelvoLogin& login = broker.LogIn();
    const QStringList reply = RunCall(broker, QStringLiteral("JVS AV CODE"),
                                      {Scrambled(login.AccessCode + u';' + login.VerifyCode)});
    if (!ReadAccessReply(broker, reply, NamesAUser(reply), QStringLiteral("Invalid Access/Verify Codes"))) {
        return false;
    }
    login.PromptDivision = true;
    return true;
}

// lmAppHandle: the handle another program passed, unscrambled; accepted when line 1 starts with
// a digit from 1 to 9. The division is not asked for.
bool SignOnWithHandle(TTelvar& broker) {
    TZelvoLogin& login = broker.LogIn();
    const QStringList reply = RunCall(broker, QStringLiteral("JVS AV CODE"), {login.LogInHandle});
    // The first character alone decides: "12" passes, "0" and "-1" do not. The emptiness test
    // comes first because first[0] needs a character.
    const QString first = LineAt(reply, 0);
    const bool accepted = !first.isEmpty() && QStringLiteral("123456789").contains(first[0]);
    if (!ReadAccessReply(broker, reply, accepted, QStringLiteral("Invalid Access/Verify Codes"))) {
        return false;
    }
    login.PromptDivision = false;
    return true;
}

// lmLumex: the token travels as a global argument in pieces of 200 characters.
bool SignOnWithToken(TTelvar& broker) {
    TZelvoLogin& login = broker.LogIn();
    broker.SetRemoteProcedure(QStringLiteral("JVS ESSO VALIDATE"));
    broker.Param().Clear();
    // RunCall sends literals, so this call is set up by hand. `token` refers into the broker's
    // arguments, which are emptied after the call while ClearParameters is on, so it is not used
    // past Call.
    TParamRecord& token = broker.Param()[0];
    token.PType = TParamType::global;
    const QStringList pieces = TokenPieces(login.LogInHandle);
    // Subscripts count from 0: a token of 450 characters goes out as 200, 200 and 50 under "0",
    // "1" and "2".
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        token.Mult.Set(QString::number(k), pieces[k]);
    }
    broker.Call();
    const QStringList reply = broker.Results();
    if (!ReadAccessReply(broker, reply, NamesAUser(reply),
                         QStringLiteral("Invalid 2-Factor Authentication"))) {
        return false;
    }
    login.PromptDivision = true;
    return true;
}

bool SignOnByMode(TTelvar& broker) {
    switch (broker.LogIn().Mode) {
    case TLoginMode::lmAVCodes:
        return SignOnWithCodes(broker);
    case TLoginMode::lmAppHandle:
        return SignOnWithHandle(broker);
    case TLoginMode::lmLumex:
        return SignOnWithToken(broker);
    }
    return false;
}

// After a silent sign-on: one division needs no choice; with several, the user is asked when
// the mode says so, else the division named beforehand is set.
bool SelectDivisionWithoutWindow(TTelvar& broker) {
    TZelvoLogin& login = broker.LogIn();
    const QStringList divisions = RunCall(broker, QStringLiteral("JVS DIVISION GET"), {});
    if (LineAt(divisions, 0).trimmed().toInt() < 1) {
        login.MultiDivision = false;
        return true;
    }
    login.DivList = divisions;
    login.MultiDivision = true;
    if (login.PromptDivision) {
        if (!ChooseFromList(broker, divisions)) {
            login.ErrorText = QStringLiteral("Invalid Division");
            return false;
        }
        return true;
    }
    if (login.Division.isEmpty()) {
        login.ErrorText = QStringLiteral("No Division Selected");
        return false;
    }
    // Unlike in SetDivision, a refusal here fails the sign-on, and User().Division changes after
    // the server's "1".
    const QStringList reply = RunCall(broker, QStringLiteral("JVS DIVISION SET"), {login.Division});
    if (LineAt(reply, 0) != u"1") {
        login.ErrorText = QStringLiteral("Invalid Division");
        return false;
    }
    broker.User().Division = login.Division;
    return true;
}

} // namespace

// A first line of "180" gives 180 * 450 = 81000 ms, so a pulse goes out well before the 180
// seconds are over. Text that is no number gives the default. The upper limit of 24 hours,
// 86400000 ms, is reached at 192000 seconds.
int KeepAliveIntervalFor(const QString& firstLine) {
    bool ok = false;
    const long long seconds = firstLine.trimmed().toLongLong(&ok);
    if (!ok || seconds <= 14) {
        return kDefaultKeepAliveMs;
    }
    // 45 % of the server's time-out, kept within what a timer can hold.
    return static_cast<int>(std::min<long long>(seconds * 450, 24LL * 3600 * 1000));
}

// Both the count in the first line and the real number of lines bound the loop, so a reply shorter
// than it claims is read to its end; an unreadable count gives no entries. "10^Main^500^1" becomes
// "(500) Main" and the default; if several lines carry the "1", the last one wins.
QStringList DivisionEntries(const QStringList& reply, int& preselected) {
    bool ok = false;
    const int count = LineAt(reply, 0).trimmed().toInt(&ok);
    QStringList entries;
    QString defaultEntry;
    for (int i = 1; ok && i <= count && i < reply.size(); ++i) {
        const QString entry =
            u'(' + PieceOf(reply[i], u'^', 3) + QStringLiteral(") ") + PieceOf(reply[i], u'^', 2);
        entries.append(entry);
        if (PieceOf(reply[i], u'^', 4) == u"1") {
            defaultEntry = entry;
        }
    }
    // Sorting moves the entries, so the default is remembered as text and its index looked up
    // afterwards.
    entries.sort(Qt::CaseInsensitive);
    preselected = defaultEntry.isEmpty() ? -1 : static_cast<int>(entries.indexOf(defaultEntry));
    return entries;
}

// In "(500) Main" the brackets stand at 0 and 4, which gives "500". Without a closing bracket the
// rest of the text is taken; without an opening one the result is empty.
QString StationOfDivisionEntry(const QString& entry) {
    const qsizetype open = entry.indexOf(u'(');
    if (open < 0) {
        return {};
    }
    const qsizetype close = entry.indexOf(u')', open + 1);
    return close < 0 ? entry.mid(open + 1) : entry.mid(open + 1, close - open - 1);
}

QString UserSidText() {
    // The Unix user stands in for the workstation account.
    return QStringLiteral("S-1-22-1-") + QString::number(static_cast<unsigned long>(getuid()));
}

void LoadUserDetails(TTelvar& broker) {
    try {
        const QStringList reply = RunCall(broker, QStringLiteral("JVS GET USER INFO"), {});
        TZelvoUser& user = broker.User();
        user.DUZ = LineAt(reply, 0);
        user.Name = LineAt(reply, 1);
        user.StandardName = LineAt(reply, 2);
        user.Division = LineAt(reply, 3);
        user.Title = LineAt(reply, 4);
        user.ServiceSection = LineAt(reply, 5);
        user.Language = LineAt(reply, 6);
        user.DTime = LineAt(reply, 7);
        user.Vpid = reply.size() >= 9 ? LineAt(reply, 8) : QString();
    } catch (const std::exception&) {
        // The user details are a courtesy; the sign-on stands without them.
    }
}

// An EBrokerError from the second call becomes a notice, while other exceptions pass through to
// the caller.
void GetBrokerInformation(TTelvar& broker) {
    LoadUserDetails(broker);
    broker.SetIPprotocol(broker.Transport().IPprotocol);
    try {
        const QStringList reply = RunCall(broker, QStringLiteral("QKB GET BROKER INFO"), {});
        broker.SetKeepAliveInterval(KeepAliveIntervalFor(LineAt(reply, 0)));
    } catch (const EBrokerError& error) {
        broker.SignOnPrompts().ShowNotice(
            QStringLiteral("A problem was encountered getting Broker information.  ") +
            QString::fromLatin1(error.what()));
    }
}

// A count of 0, or text that is no number, means nothing to choose and succeeds; a negative count
// fails. From 1 up the prompts are asked, even for a single division.
bool ChooseDivision(TTelvar& broker) {
    const QStringList reply = RunCall(broker, QStringLiteral("JVS DIVISION GET"), {});
    const int count = LineAt(reply, 0).trimmed().toInt();
    if (count == 0) {
        return true;
    }
    if (count < 0) {
        return false;
    }
    return ChooseFromList(broker, reply);
}

bool SilentSignOn(TTelvar& broker) {
    try {
        if (ReadSignOnSetup(broker)) {
            LoadUserDetails(broker);
            return true;
        }
        if (!SignOnByMode(broker)) {
            return false;
        }
        // A token sign-on gets its division from SignOnUser, after the notice was shown. With a
        // contextor attached none is chosen here.
        if (broker.LogIn().Mode == TLoginMode::lmLumex || broker.ContextorAttached()) {
            return true;
        }
        return SelectDivisionWithoutWindow(broker);
    } catch (const std::exception&) {
        return false;
    }
}

void SignOnUser(TTelvar& broker) {
    // Declared outside the block so that it outlives `saved`: the call state is back in place
    // before the error is raised below.
    bool signedOn = false;
    {
        TSavedCallState saved(broker);
        broker.SetClearParameters(true);
        broker.SetClearResults(true);
        TZelvoLogin& login = broker.LogIn();
        ISignOnPrompts& prompts = broker.SignOnPrompts();

        // Codes given beforehand override the chosen mode. The split is at the first ';', so
        // "abc;de;f" gives the access code "abc" and the verify code "de;f"; without a ';' the
        // whole text is the access code.
        if (!broker.AccessVerifyCodes().isEmpty()) {
            const QString codes = broker.AccessVerifyCodes();
            const qsizetype split = codes.indexOf(u';');
            login.AccessCode = split < 0 ? codes : codes.left(split);
            login.VerifyCode = split < 0 ? QString() : codes.mid(split + 1);
            login.Mode = TLoginMode::lmAVCodes;
            broker.SetKernelLogIn(false);
        }

        // For codes and handles SilentSignOn has already dealt with the division. On failure
        // KernelLogIn turns on, which opens the blocks below for a token and then the window.
        if (!broker.KernelLogIn()) {
            signedOn = SilentSignOn(broker);
            if (signedOn) {
                GetBrokerInformation(broker);
            } else {
                broker.SetKernelLogIn(true);
                login.Mode = TLoginMode::lmLumex;
            }
        }

        bool gotToken = false;
        if (!signedOn && broker.KernelLogIn()) {
            // An empty token leaves KernelLogIn true, so the silent sign-on is passed over and the
            // window comes next.
            const QString token = prompts.TryTokenSignOn(broker);
            if (!token.isEmpty()) {
                gotToken = true;
                login.LogInHandle = token;
                login.Mode = TLoginMode::lmLumex;
                broker.SetKernelLogIn(false);
            }
            if (login.Mode == TLoginMode::lmLumex && !broker.KernelLogIn()) {
                signedOn = SilentSignOn(broker);
                if (signedOn) {
                    GetBrokerInformation(broker);
                    prompts.ShowSignOnNotice(broker);
                    if (!ChooseDivision(broker)) {
                        signedOn = false;
                        // With KernelLogIn off the window block is skipped: a user who chose no
                        // division is not asked to sign on again, and the sign-on ends with this
                        // reason.
                        broker.SetKernelLogIn(false);
                        login.ErrorText = QStringLiteral("Failed to select Division");
                    }
                } else {
                    broker.SetKernelLogIn(true);
                    login.Mode = TLoginMode::lmAVCodes;
                }
            }
        }

        if (!signedOn && broker.KernelLogIn()) {
            if (prompts.ShowSignOnWindow(broker)) {
                signedOn = true;
                GetBrokerInformation(broker);
                if (!ChooseDivision(broker)) {
                    signedOn = false;
                    login.ErrorText = QStringLiteral("Failed to select Division");
                }
            }
            // The server binds only the user this connection signed on.
            if (signedOn && gotToken && !login.IsProductionAccount) {
                // Reached when a token was obtained but did not sign the user on by itself, and
                // the window did.
                prompts.BindTokenIdentity(broker);
            }
        }
        // The saved call state is put back here, whatever happened above.
    }
    // The reason is still in LogIn().ErrorText, which the restore leaves alone; the connect adds
    // it to this error's message.
    if (!signedOn) {
        broker.Transport().NetworkDisconnect(broker.Socket());
        throw MakeBrokerError(std::string(), kCodeSignOnNotCompleted);
    }
}
