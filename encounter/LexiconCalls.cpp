/*
 * Wraps the lexicon's remote procedures. SearchLexicon and LexiconTermCode make their call and
 * then read the reply lines from the shared broker through Results, so the two steps must stay
 * together and in that order. CountLexiconMatches gets its line straight from the call.
 */
#include "encounter/LexiconCalls.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "encounter/LexiconTerms.h"
#include "foundation/remote/RemoteCall.h"

#include <stdexcept>

namespace lexicon {

namespace {

// Without a broker the reply counts as empty, which IsNoMatch treats as no match.
QStringList Results() {
    const TTelvar* broker = SharedBroker();
    return broker ? broker->Results() : QStringList();
}

} // namespace

int CountLexiconMatches(const QString& searchText) {
    const QString line = CallRemoteLine(QStringLiteral("KDWLEX GETFREQ"), {TCallArg(searchText)});
    bool ok = false;
    // An empty line also fails here, so it is not taken for zero matches.
    const int count = line.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error("The lexicon's match count is not a whole number: " + line.toStdString());
    return count;
}

void SearchLexicon(QStringList& lines, const QString& searchText, int app, bool icd10Active, bool extended,
                   double date) {
    if (app == kDiagnosisApp && extended && icd10Active)
        CallRemote(QStringLiteral("KDWLEX GETI10DX"), {TCallArg(searchText), TCallArg(date)});
    else
        CallRemote(QStringLiteral("KDWVQE4 LEX"),
                   {TCallArg(searchText), TCallArg(ApplicationText(app)), TCallArg(date),
                    TCallArg(extended ? 1 : 0), TCallArg(true)});
    lines = Results();
}

QString LexiconTermCode(int termId, int app, double date) {
    CallRemote(QStringLiteral("KDWVQE LEXCODE"),
               {TCallArg(termId), TCallArg(ApplicationText(app)), TCallArg(date)});
    const QStringList lines = Results();
    // first() needs a non-empty list, hence the test; no reply gives an empty code.
    return lines.isEmpty() ? QString() : lines.first().section(QLatin1Char('^'), 0, 0);
}

} // namespace lexicon
