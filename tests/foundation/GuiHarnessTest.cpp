// The harness other widget tests stand on: the modal driver must find its dialog, and must fail
// rather than hang when the dialog never comes; settings must stay in their temporary folder.
#include "gui/GuiHarness.h"

#include <QDialog>
#include <QFileDialog>
#include <QSettings>
#include <QtTest/QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ModalDriverTest, RunsTheActionOnTheNamedDialog) {
    EnsureGuiApplication();
    QDialog other;
    other.setObjectName(u"dlgOther"_s);
    QDialog wanted;
    wanted.setObjectName(u"dlgWanted"_s);
    QString seen;
    auto driver = DriveNextModal<QDialog>(u"dlgWanted"_s, [&](QDialog* dialog) {
        seen = dialog->objectName();
        dialog->accept();
    });
    EXPECT_EQ(wanted.exec(), QDialog::Accepted);
    EXPECT_TRUE(driver->Done());
    EXPECT_EQ(seen, u"dlgWanted"_s);
}

TEST(ModalDriverTest, FailsInsteadOfHangingWhenTheDialogNeverComes) {
    EnsureGuiApplication();
    // Another dialog is open: it is rejected at the deadline so the test goes on.
    EXPECT_NONFATAL_FAILURE(
        {
            QDialog stray;
            stray.setObjectName(u"dlgStray"_s);
            auto driver = DriveNextModal<QFileDialog>(
                {}, [](QFileDialog*) {}, 100);
            EXPECT_EQ(stray.exec(), QDialog::Rejected);
        },
        "dlgStray");
    // No dialog at all.
    EXPECT_NONFATAL_FAILURE(
        {
            auto driver = DriveNextModal<QDialog>(
                u"dlgNever"_s, [](QDialog*) {}, 50);
            EXPECT_TRUE(QTest::qWaitFor([&] { return driver->Done(); }, 5000));
        },
        "dlgNever");
}

TEST(TempSettingsScopeTest, SettingsStayInTheScope) {
    QString path;
    {
        TTempSettingsScope scope;
        path = scope.Path();
        QSettings(QSettings::UserScope, u"Zelvo"_s).setValue(u"Signon/Test"_s, 1);
        QSettings machine(QSettings::SystemScope, u"Zelvo"_s);
        machine.setValue(u"Broker/Server"_s, u"TESTSRV"_s);
        machine.sync();
        EXPECT_TRUE(machine.fileName().startsWith(path)) << machine.fileName().toStdString();
    }
    TTempSettingsScope fresh;
    EXPECT_NE(fresh.Path(), path);
    EXPECT_FALSE(QSettings(QSettings::SystemScope, u"Zelvo"_s).contains(u"Broker/Server"_s));
}
