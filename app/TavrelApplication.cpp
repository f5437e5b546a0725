/*
 * Wraps the delivery of each event so that an exception escaping a handler becomes an error box
 * and the event loop goes on.
 */
#include "app/TavrelApplication.h"

#include "base/MessageBox.h"
#include "foundation/remote/CallFailure.h"

#include <exception>

TTavrelApplication::TTavrelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTavrelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowMessageBox(FailureSentence(error) +
                           QStringLiteral("\r\n\r\nWhat was asked was not done; the window stays open "
                                          "with everything entered in it."),
                       QString::fromUtf16(kUnhandledFailureCaption), kMbError);
    } catch (...) {
        // Catches what is not derived from std::exception; it carries no text to show, so the
        // sentence is fixed.
        ShowMessageBox(QStringLiteral("An unexpected error stopped what was asked; the window stays open "
                                      "with everything entered in it."),
                       QString::fromUtf16(kUnhandledFailureCaption), kMbError);
    }
    // Reached only after a caught exception: the event is reported as not handled.
    return false;
}
