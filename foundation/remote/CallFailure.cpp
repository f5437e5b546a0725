#include "CallFailure.h"

#include "base/MessageBox.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"

QString FailureSentence(const std::exception& error) {
    // A refusal carries the server's text as the broker error's action.
    // The wire carries Latin-1 text.
    if (const auto* broker = dynamic_cast<const EBrokerError*>(&error)) {
        if (broker->Code == kCodeServerError && !broker->Action.empty())
            return QString::fromLatin1(broker->Action).trimmed();
        return QString::fromLatin1(broker->what());
    }
    return QString::fromUtf8(error.what());
}

void ShowCallFailure(const std::exception& error, const QString& caption) {
    ShowMessageBox(FailureSentence(error), caption, kMbError);
}
