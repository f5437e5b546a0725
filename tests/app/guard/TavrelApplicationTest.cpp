// The client's application object: a failure that no handler caught is shown in a box and the
// program goes on, instead of ending with everything typed in it. This executable makes the
// program's own application object (and none of the test harness that makes another), so it
// holds this one case only.
#include "app/TavrelApplication.h"

#include "base/MessageBox.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(TavrelApplicationTest, AFailureNoHandlerCaughtIsShownAndTheProgramGoesOn) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    int argc = 1;
    char name[] = "tavrel";
    char* argv[] = {name, nullptr};
    TTavrelApplication application(argc, argv);
    const QString caption = QString::fromUtf16(kUnhandledFailureCaption);

    QList<TMessageBoxRequest> shown;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&shown](const TMessageBoxRequest& request) {
        shown << request;
        return int(mbOK);
    });
    // A button's handler whose call the server refused.
    QPushButton button(QStringLiteral("Report"));
    QObject::connect(&button, &QPushButton::clicked, [] {
        throw EBrokerError("Error encountered.\r\nFunction was: Clinic 9 is not known to this server.",
                           "Clinic 9 is not known to this server.", kCodeServerError, "M Error - Use ^ZQLG");
    });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().Caption, caption);
    EXPECT_EQ(shown.last().Kind, TMessageKind::Error);
    EXPECT_TRUE(
        shown.last().Text.startsWith(QStringLiteral("Clinic 9 is not known to this server.\r\n\r\n")));

    // A timer's handler failing in some other way.
    QTimer::singleShot(0, &button, [] { throw std::runtime_error("No RPC Name"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last().Caption, caption);
    EXPECT_TRUE(shown.last().Text.startsWith(QStringLiteral("No RPC Name")));

    // The program is still running: its window is there and answers.
    EXPECT_TRUE(button.isVisible());
    bool clicked = false;
    QObject::disconnect(&button, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(&button, &QPushButton::clicked, [&] { clicked = true; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(shown.size(), 2);
    SetMessageBoxHandler(previous);
}
