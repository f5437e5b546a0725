/*
 * Decides what an outside lab result does to the header, from values handed in and without
 * touching any window. One function picks the reference INR and compares its date with the draw
 * date, another finds the first reason to refuse the input, and the last tells whether an HCT
 * needs a question.
 */
#include "app/logic/visit/OutsideLab.h"

namespace visit {

TOutsideInrOutcome DecideOutsideInr(const TOutsideInrInput& in) {
    TOutsideInrOutcome out;
    out.PreviousInrDate = in.PreviousInrDate;
    out.PreviousInrValue = in.PreviousInrValue;
    if (in.HeaderInrDate.isValid()) {
        out.PreviousInrDate = in.HeaderInrDate;
        out.PreviousInrValue = in.HeaderInrValue;
    } else if (in.ClearedInrDate.isValid()) {
        out.PreviousInrDate = in.ClearedInrDate;
        out.PreviousInrValue = in.ClearedInrValue;
    }
    // The draw day itself counts as newest: with a reference of 10 May, a draw on 10 May replaces
    // it and one on 9 May does not.
    const bool newest = !out.PreviousInrDate.isValid() || out.PreviousInrDate <= in.DrawDate;
    if (newest || in.TempSaved) {
        out.HeaderDate = in.DrawDate;
        out.HeaderValue = in.OutsideInr;
        out.UncheckInrOrder = true;
    } else {
        out.HeaderDate = out.PreviousInrDate;
        out.HeaderValue = out.PreviousInrValue;
    }
    // Follows the dates alone, so an older draw during an entry in progress goes into the header
    // and still asks.
    out.AskHistorical = !newest;
    return out;
}

std::optional<TOutsideLabProblem> OutsideLabProblem(const QString& location, const QString& inr,
                                                    const QString& hct, const QDate& drawDate,
                                                    const QDate& today) {
    if (location.isEmpty())
        return TOutsideLabProblem{QStringLiteral("Location Required"),
                                  QStringLiteral("A lab draw location MUST be entered.")};
    if (inr.isEmpty() && hct.isEmpty())
        return TOutsideLabProblem{QStringLiteral("Lab Value Needed"),
                                  QStringLiteral("Please enter an outside lab value or cancel.")};
    // A draw dated today passes.
    if (drawDate > today)
        return TOutsideLabProblem{QStringLiteral("Future Date Entered"),
                                  QStringLiteral("Future dates are not acceptable")};
    return std::nullopt;
}

// A draw on the header's own HCT day does not ask.
bool AskReplaceNewerHct(const QString& hct, const QDate& headerHctDate, const QDate& drawDate) {
    return !hct.isEmpty() && headerHctDate.isValid() && drawDate < headerHctDate;
}

} // namespace visit
