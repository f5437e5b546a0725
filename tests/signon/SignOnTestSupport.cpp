/*
 * Lets the sign-on tests run unattended by answering, closing or filling in the windows that would
 * otherwise wait for a user. Message boxes are diverted to a recorder through a replaceable
 * handler, stray modal windows are caught by a polling timer, and the sign-on window is filled in
 * by a driver armed in advance. The recorder and the guard undo their effect when destroyed, so
 * they belong in the scope of one test.
 */
#include "SignOnTestSupport.h"

#include "gui/GuiHarness.h"

#include "broker/signon/IntroWindow.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SignonValues.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TRecordedSignOnMessages::TRecordedSignOnMessages() {
    // The handler holds a pointer to this object, so the object cannot be copied and must put the
    // old handler back before it dies.
    FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
        Messages.append({request.Kind, request.Caption, request.Text});
        // Both buttons must be offered; a box with Yes alone is answered OK.
        if (request.Buttons.contains(mbYes) && request.Buttons.contains(mbNo))
            return int(QuestionAnswer);
        return int(mbOK);
    });
}

TRecordedSignOnMessages::~TRecordedSignOnMessages() {
    SetMessageBoxHandler(std::move(FPrevious));
}

bool TRecordedSignOnMessages::AnyContains(const QString& text) const {
    for (const TRecordedMessage& m : Messages)
        if (m.Text.contains(text))
            return true;
    return false;
}

QString TRecordedSignOnMessages::All() const {
    QStringList texts;
    for (const TRecordedMessage& m : Messages)
        texts.append(u"["_s + m.Caption + u"] "_s + m.Text);
    return texts.join(u" | "_s);
}

void ResetSignOnState() {
    signon::ResetSignonValues();
    signon::SetScreenTraitsOverride(signon::TScreenTraits{1280, false});
}

void SaveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QString::fromUtf8(TAVREL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    widget->grab().save(folder + u"/"_s + name + u".png"_s);
}

// The timer fires inside the event loop that the modal window itself runs, which is why it can
// close a window the test is blocked on. It has no parent, so the destructor deletes it, and that
// also ends the connection.
TNoModalGuard::TNoModalGuard(const char* className) : FTimer(new QTimer) {
    FTimer->setInterval(50);
    QObject::connect(FTimer, &QTimer::timeout, FTimer, [className] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (!className || modal->inherits(className))) {
            ADD_FAILURE() << "unexpected window: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    FTimer->start();
}

TNoModalGuard::~TNoModalGuard() {
    delete FTimer;
}

std::unique_ptr<TModalDriver> DriveSignOnWindow(const QString& accessCode, const QString& verifyCode,
                                                int timeoutMs) {
    // Both codes are captured by value, since the window opens after this function has returned.
    return DriveNextModal<TfrmSignon>(
        u"frmSignon"_s,
        [accessCode, verifyCode](TfrmSignon* window) {
            window->findChild<QLineEdit*>(u"edtAccessCode"_s)->setText(accessCode);
            window->findChild<QLineEdit*>(u"edtVerifyCode"_s)->setText(verifyCode);
            window->findChild<QAbstractButton*>(u"btnOk"_s)->click();
        },
        timeoutMs);
}
