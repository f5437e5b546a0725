// Names that come from a caption follow the caption: the dosing button ("Change daily dosing" /
// "OK"), the completed-visit letter's button ("OK" / "Preview/Print") and the entry box's
// "Entered by:" label, read as a screen reader reads them. Read once through the toolkit's
// accessibility interface (any platform) and once through the accessibility bus (AT-SPI, under a
// real X server with its own session bus; elsewhere that case skips itself).
#include "StartupHarness.h"

#include "accessibility/AccessibleNames.h"
#include "app/TfrmTavrel.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// An application on the accessibility bus: the connection that serves it and its root.
struct TBusApplication {
    QString Service;
    QDBusObjectPath Path;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, TBusApplication& ref) {
    argument.beginStructure();
    argument >> ref.Service >> ref.Path;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const TBusApplication& ref) {
    argument.beginStructure();
    argument << ref.Service << ref.Path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(TBusApplication)

namespace {

using TNameOf = std::function<QString(QWidget*)>;

QString InterfaceName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Runs `call` on a thread of its own while this thread keeps serving the window (the bus's
// requests to the program among them).
template <typename F> void OffThread(F call) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    worker.join();
    EXPECT_TRUE(finished);
}

// Reads names from the accessibility bus, as a screen reader does.
class TBusNames {
public:
    explicit TBusNames(QString address) : FAddress(std::move(address)) {}

    // Finds the program's connection on the bus; false when the program is not there.
    bool FindProgram() {
        const QString program = QCoreApplication::applicationName();
        OffThread([&] {
            QDBusConnection bus = QDBusConnection::connectToBus(FAddress, kConnection);
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
                kAccessible, QStringLiteral("GetChildren"));
            const QDBusReply<QList<TBusApplication>> reply = bus.call(call, QDBus::Block, 5000);
            for (const TBusApplication& application :
                 reply.isValid() ? reply.value() : QList<TBusApplication>{})
                if (Name(bus, application.Service, application.Path.path()) == program)
                    FService = application.Service;
        });
        return !FService.isEmpty();
    }

    // The name the bus gives the widget's accessible object.
    QString NameOf(QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible)
            return {};
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                             QString::number(QAccessible::uniqueId(accessible));
        QString name;
        OffThread([&] {
            QDBusConnection bus = QDBusConnection::connectToBus(FAddress, kConnection);
            name = Name(bus, FService, path);
        });
        return name;
    }

    ~TBusNames() { QDBusConnection::disconnectFromBus(kConnection); }

private:
    static QString Name(QDBusConnection& bus, const QString& service, const QString& path) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << kAccessible << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }

    inline static const QString kConnection = QStringLiteral("tavrel-caption-names");
    inline static const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
    QString FAddress;
    QString FService;
};

QString BusAddress() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    return reply.isValid() ? reply.value() : QString();
}

class TCaptionNamesTest : public TStartupFixture {
protected:
    void Open() {
        InstallAccessibilityLayer(qApp, false);
        ASSERT_TRUE(StartPatient(QStringLiteral("100")));
        ShowAndActivate();
    }

    // Each caption the user brings about, and the name read after it.
    void ExpectNamesFollowCaptions(const TNameOf& nameOf) {
        TScriptedMessageBoxes boxes;
        boxes.Always(QStringLiteral("Select Row"), mbOK);

        Window->pcMain()->setCurrentWidget(Window->EnterInfo());
        Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);
        QCoreApplication::processEvents();
        auto* dosing = Find<QPushButton>("btnDD");
        EXPECT_EQ(nameOf(dosing), QStringLiteral("Change daily dosing"));
        dosing->click();
        EXPECT_EQ(dosing->text(), QStringLiteral("&OK"));
        EXPECT_EQ(nameOf(dosing), QStringLiteral("OK"));
        dosing->click();
        EXPECT_EQ(nameOf(dosing), QStringLiteral("Change daily dosing"));

        Window->pcMain()->setCurrentWidget(Window->ExitPage());
        Find<QPushButton>("btnCV")->click();
        auto* letter = Find<QPushButton>("btnCVL");
        Find<QRadioButton>("rbNoMC")->click();
        EXPECT_EQ(nameOf(letter), QStringLiteral("Preview/Print"));
        Find<QRadioButton>("rbMC")->click();
        EXPECT_EQ(nameOf(letter), QStringLiteral("OK"));

        Window->pcMain()->setCurrentWidget(Window->Flowsheet()->parentWidget());
        Find<QPushButton>("btnEdit")->click();
        Find<QTableWidget>("sgFlow")->setCurrentCell(0, 1);
        auto* enteredBy = Find<QLabel>("lblEnteredBy");
        ASSERT_TRUE(enteredBy->text().startsWith(QStringLiteral("Entered by: ")))
            << enteredBy->text().toStdString();
        EXPECT_GT(enteredBy->text().size(), QStringLiteral("Entered by: ").size());
        EXPECT_EQ(nameOf(enteredBy), enteredBy->text());
        Find<QPushButton>("btnEditCancel")->click();
    }
};

} // namespace

TEST_F(TCaptionNamesTest, NamesFromCaptionsFollowThemThroughTheAccessibilityInterface) {
    Open();
    ExpectNamesFollowCaptions(InterfaceName);
}

TEST_F(TCaptionNamesTest, NamesFromCaptionsFollowThemOnTheAccessibilityBus) {
    if (QGuiApplication::platformName() != u"xcb" || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a real X server and a session bus (dbus-run-session)";
    const QString address = BusAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "no accessibility bus (at-spi2-core)";
    qDBusRegisterMetaType<TBusApplication>();
    qDBusRegisterMetaType<QList<TBusApplication>>();
    Open();
    TBusNames bus(address);
    ASSERT_TRUE(bus.FindProgram()) << "the program is not on the accessibility bus";
    ExpectNamesFollowCaptions([&bus](QWidget* widget) { return bus.NameOf(widget); });
}
