#pragma once
// The start-up fixture on a real X server (run under xvfb-run), against the in-process server
// with its demo data, with the keyboard steps of a clinician: click into a control, type into
// it, Space on it, choose a page on the page tabs with the arrow keys. Off a real X server the
// cases skip themselves.
#include "StartupHarness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class TKeyboardStartupFixture : public TStartupFixture {
protected:
    static bool OnRealXServer() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

    void SetUp() override {
        if (!OnRealXServer())
            GTEST_SKIP() << "needs a real X server (run under xvfb-run), platform is "
                         << QGuiApplication::platformName().toStdString();
        TStartupFixture::SetUp();
    }
    void TearDown() override {
        if (OnRealXServer())
            TStartupFixture::TearDown();
    }

    bool Open(const QString& patient = QStringLiteral("100")) {
        return StartPatient(patient) && ActivateAndWait(Window.get());
    }

    // The control takes the focus as a click (or, with EnterReason Tab, the Tab key) gives it;
    // true once it has it.
    bool Enter(QWidget* control) {
        control->setFocus(EnterReason);
        const bool focused = QTest::qWaitFor(
            [control] { return control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()); });
        EXPECT_TRUE(focused) << control->objectName().toStdString();
        return focused;
    }
    // Replaces the field's text key by key.
    void Type(QLineEdit* field, const QString& text) {
        Enter(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    void Type(const char* name, const QString& text) { Type(Find<QLineEdit>(name), text); }
    // Space on a button, check box or radio button, as the keyboard presses it.
    void Press(QWidget* control) {
        Enter(control);
        QTest::keyClick(control, Qt::Key_Space);
    }
    void Press(const char* name) { Press(Find<QWidget>(name)); }
    // The main page is chosen on the page tabs with the arrow keys.
    void ShowPage(QWidget* page) {
        QTabWidget* pages = Window->pcMain();
        Enter(pages->tabBar());
        for (int step = 0; step < pages->count() && pages->currentWidget() != page; ++step)
            QTest::keyClick(pages->tabBar(),
                            pages->indexOf(page) > pages->currentIndex() ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(pages->currentWidget(), page);
    }

    Qt::FocusReason EnterReason = Qt::MouseFocusReason;
};
