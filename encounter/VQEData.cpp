/*
 * Keeps the answers by question index and joins them into the encounter text.
 */
#include "encounter/VQEData.h"

namespace {

// Indexed by QuestionIndex, so the order must follow the enum.
const char* const kCodes[kVisitQuestionCount] = {"SC", "AO", "IR", "EC", "MST", "HNC", "CV", "SHAD"};

} // namespace

void TVQEData::SetRelated(TVisitQuestion q, int answer) {
    int& slot = FRelated[QuestionIndex(q)];
    if (slot != answer) {
        slot = answer;
        FSCChanged = true;
    }
}

void TVQEData::Clear() {
    for (TVisitQuestion q : kVisitQuestions)
        SetRelated(q, -1);
}

TVQEData& ProgramVQEData() {
    static TVQEData data;
    return data;
}

QString GetSCString(const TVQEData& data) {
    QString text;
    for (TVisitQuestion q : kVisitQuestions) {
        // SC Yes with AO unanswered begins ^SC~1^AO~.
        text += QLatin1Char('^') + QLatin1String(kCodes[QuestionIndex(q)]) + QLatin1Char('~');
        const int answer = data.Related(q);
        if (answer != -1)
            text += QString::number(answer);
    }
    return text;
}
