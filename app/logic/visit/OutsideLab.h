#pragma once
// An outside lab result on the "Enter Outside Lab Data" page: whether the outside INR is the
// newest one (it replaces the header's) or an older one (recorded as a past entry), and
// whether its HCT may replace the header's.
#include <QDate>
#include <QString>

#include <optional>

namespace visit {

struct TOutsideInrInput {
    QDate HeaderInrDate; // invalid when the header shows no INR date
    QString HeaderInrValue;
    QDate ClearedInrDate; // the INR put aside by Clear INR; invalid when none
    QString ClearedInrValue;
    QDate PreviousInrDate; // kept from an earlier outside INR; invalid when none
    QString PreviousInrValue;
    QDate DrawDate;
    QString OutsideInr;
    bool TempSaved = false; // the record holds an entry in progress
};

struct TOutsideInrOutcome {
    QDate PreviousInrDate; // the reference INR, kept for a later outside INR
    QString PreviousInrValue;
    QDate HeaderDate; // what the header shows afterwards
    QString HeaderValue;
    bool AskHistorical = false;   // "Add as historical entry?"
    bool UncheckInrOrder = false; // "Order Local &INR draw" is unchecked
};

// The reference is the header's INR, else the cleared one, else the one kept before; with
// none, the outside INR is the newest. An outside INR drawn on or after the reference day
// replaces the header; an older one asks whether it is a past entry (the header keeps the
// reference). An entry in progress always takes the outside INR into the header.
TOutsideInrOutcome DecideOutsideInr(const TOutsideInrInput& input);

// The warnings of the page's OK, in their order; nothing when the values may be taken.
struct TOutsideLabProblem {
    QString Caption;
    QString Text;
};
std::optional<TOutsideLabProblem> OutsideLabProblem(const QString& location, const QString& inr,
                                                    const QString& hct, const QDate& drawDate,
                                                    const QDate& today);

// An HCT drawn before the header's HCT date asks "Newer HCT Available".
bool AskReplaceNewerHct(const QString& hct, const QDate& headerHctDate, const QDate& drawDate);

inline const QString kPastInrCaption = QStringLiteral("Past INR");
inline const QString kPastInrText = QStringLiteral(
    "Flow sheet data will be for a past INR. All information will refer to that past INR.\r\n\r\n"
    "Be sure to COMPLETE (not temp save) the entry before exiting.\r\nNo VQE data will be sent.");
inline const QString kNewerHctCaption = QStringLiteral("Newer HCT Available");
inline const QString kNewerHctText =
    QStringLiteral("More recent HCT already recorded for this patient.\r\ndo you want to replace it?");

} // namespace visit
