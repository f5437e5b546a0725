/*
 * Swaps the application's help file property for the broker's file between Begin and End, keeping
 * the earlier value in the scope object.
 */
#include "BrokerHelp.h"

#include "broker/settings/BrokerSettings.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace signon {

namespace {
constexpr char kHelpFileProperty[] = "helpFile";
}

QString BrokerHelpFile() {
    return QDir(ReadBrokerHelpFolder()).filePath(u"clagent.hlp"_s);
}

void TBrokerHelpScope::Begin() {
    // A repeated Begin must not save again, or FPrevious would hold the broker's own file and End
    // would restore that.
    if (FActive || !QCoreApplication::instance())
        return;
    FActive = true;
    FPrevious = QCoreApplication::instance()->property(kHelpFileProperty);
    QCoreApplication::instance()->setProperty(kHelpFileProperty, BrokerHelpFile());
}

void TBrokerHelpScope::End() {
    if (!FActive)
        return;
    FActive = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->setProperty(kHelpFileProperty, FPrevious);
}

} // namespace signon
