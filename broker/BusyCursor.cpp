/*
 * An override cursor is set only when none is active, and FShown makes the destructor remove just
 * that one, so nested objects add nothing.
 */
#include "broker/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

TBusyCursor::TBusyCursor(bool wanted) {
    if (!wanted || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    if (QGuiApplication::overrideCursor() == nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        FShown = true;
    }
}

TBusyCursor::~TBusyCursor() {
    if (FShown) {
        QGuiApplication::restoreOverrideCursor();
    }
}
