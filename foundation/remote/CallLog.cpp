/*
 * Keeps a bounded, process-wide log of remote calls and builds the text of its entries.
 * BuildCallLogHeader writes the procedure, context and parameters, masking values that
 * IsSecretParameter names; AppendCallLogResults adds the results below them. The timing text is
 * made separately by CallLogTimingLine. The free functions for count, limit and loading all work
 * on the one log returned by CallLog.
 */
#include "CallLog.h"

#include "broker/Params.h"

using namespace Qt::StringLiterals;

namespace {

// "Params" takes 6 characters, a blank and 66 dashes; a title must stay shorter than 72 characters
// to leave room for dashes.
QString Rule(const QString& title) {
    // Both rules are 73 characters wide.
    return title + u' ' + QString(72 - title.size(), u'-');
}

QString KindLabel(TParamType type) {
    switch (type) {
    case TParamType::literal:
        return u"literal"_s;
    case TParamType::reference:
        return u"reference"_s;
    case TParamType::list:
        return u"list"_s;
    case TParamType::global:
        return u"global"_s;
    case TParamType::empty:
        return u"empty"_s;
    case TParamType::stream:
        return u"stream"_s;
    case TParamType::undefined:
        break;
    }
    return u"undefined"_s;
}

// An empty value is shown as empty even when secret, so the log still tells that nothing was
// passed.
QString Shown(const QString& value, bool secret) {
    return secret && !value.isEmpty() ? QString::fromLatin1(kMaskedValue) : value;
}

QString TwoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

// Zero and negative limits are ignored and the old one stays. A lower limit drops no entries here;
// that waits for MakeRoom.
void TCallLog::SetLimit(int limit) {
    if (limit > 0)
        FLimit = limit;
}

// Leaves the count below the limit so that one more entry fits: with a limit of 3 and 5 entries,
// the first three go and two remain.
void TCallLog::MakeRoom() {
    while (!FEntries.empty() && Count() >= FLimit)
        FEntries.pop_front();
}

// The pointer refers to the stored entry itself, so it must not be kept once MakeRoom may have
// removed that entry. Null means the index is out of range.
const QStringList* TCallLog::Entry(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &FEntries[static_cast<std::size_t>(index)];
}

// The log is created on the first call and lives until the program ends.
TCallLog& CallLog() {
    static TCallLog log;
    return log;
}

int CallLogCount() {
    return CallLog().Count();
}

int CallLogLimit() {
    return CallLog().Limit();
}

void SetCallLogLimit(int limit) {
    CallLog().SetLimit(limit);
}

// When the index has no entry, target keeps its previous content, so callers cannot take unchanged
// text as a sign of success.
void LoadCallLogEntry(QStringList& target, int index) {
    if (const QStringList* entry = CallLog().Entry(index))
        target = *entry;
}

bool IsSecretParameter(const QString& procedure, int index) {
    // Which argument of which procedure carries a code: -1 stands for every argument.
    static const struct {
        const char16_t* Procedure;
        int Index;
    } kSecrets[] = {
        {u"KDTV SIGCHECK", -1},     // the electronic signature code
        {u"NTQ SIGN RECORD", 1},    // the signature code, after the note
        {u"JVS AV CODE", -1},       // access and verify codes, or the sign-on handle
        {u"JVS CVC", -1},           // old, new and confirmed verify codes
        {u"JVS ESSO VALIDATE", -1}, // the sign-on token
        {u"JVS SIGNON SETUP", 0},   // the application's security phrase
        {u"JVS IAM BIND USER", 1},  // the binding text
    };
    // The first row with a matching name decides, so a second row for the same procedure would
    // never be reached. Indexes count from 0: for "NTQ SIGN RECORD" the second argument is secret
    // and the first is not.
    for (const auto& secret : kSecrets)
        if (procedure.compare(QStringView(secret.Procedure), Qt::CaseInsensitive) == 0)
            return secret.Index < 0 || secret.Index == index;
    return false;
}

QStringList BuildCallLogHeader(const QString& procedure, const TParams& params,
                               const std::optional<QString>& context) {
    QStringList lines{procedure, QString()};
    // A context that is present but empty still gets its line; only an absent one is left out.
    if (context)
        lines.append(u"Context: "_s + *context);
    lines.append(u" "_s);
    lines.append(Rule(u"Params"_s));
    for (int i = 0; i < params.Count(); ++i) {
        const TParamRecord* param = params.At(i);
        const bool secret = IsSecretParameter(procedure, i);
        lines.append(KindLabel(param->PType) + u'\t' + Shown(param->Value, secret));
        // Only these two types have their subscripted entries listed, and the secrecy of the
        // parameter covers each entry's value.
        if (param->PType == TParamType::list || param->PType == TParamType::global)
            for (const MultEntry& entry : param->Mult.Entries())
                lines.append(u"\t("_s + entry.Subscript + u")="_s + Shown(entry.Value, secret));
    }
    return lines;
}

QString FormatRanAt(const QTime& time) {
    // Hours 0 and 12 both show as 12, told apart by the final letter: 00:05 gives "12:05" with
    // "a", 13:05 gives "01:05" with "p".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return TwoDigits(hour12) + u':' + TwoDigits(time.minute()) + u':' + TwoDigits(time.second()) + u'.' +
           QString::number(time.msec()) + u' ' + (time.hour() < 12 ? u'a' : u'p');
}

QString FormatRunTime(long long elapsedMs) {
    // A negative span counts as zero. 3725250 ms gives "01:02:05.250".
    if (elapsedMs < 0)
        elapsedMs = 0;
    const long long hours = (elapsedMs / 3600000) % 24;
    return TwoDigits(int(hours)) + u':' + TwoDigits(int(elapsedMs / 60000 % 60)) + u':' +
           TwoDigits(int(elapsedMs / 1000 % 60)) + u'.' + QString::number(elapsedMs % 1000);
}

QString CallLogTimingLine(const QTime& returnedAt, long long elapsedMs) {
    // Both parts form one string with a line break inside, so adding it to an entry takes up a
    // single list element.
    return u"Ran at:"_s + FormatRanAt(returnedAt) + u"\r\nRun time:"_s + FormatRunTime(elapsedMs);
}

void AppendCallLogResults(QStringList& entry, const QStringList& results) {
    entry.append(u" "_s);
    entry.append(Rule(u"Results"_s));
    entry.append(results);
}
