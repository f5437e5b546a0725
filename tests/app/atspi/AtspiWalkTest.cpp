// A screen reader's view of the main window for patient 100: a client of the accessibility bus
// (AT-SPI, as Orca reads it) walks the window's accessible tree on every page and finds a name on
// every focusable control. Runs under a real X server with its own session bus
// (dbus-run-session); elsewhere it skips itself.
#include "StartupHarness.h"

#include "accessibility/AccessibleNames.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTabWidget>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

namespace {

// An accessible object on the bus: the connection that serves it and its path.
struct TAtspiRef {
    QString Service;
    QDBusObjectPath Path;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, TAtspiRef& ref) {
    argument.beginStructure();
    argument >> ref.Service >> ref.Path;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const TAtspiRef& ref) {
    argument.beginStructure();
    argument << ref.Service << ref.Path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(TAtspiRef)

namespace {

constexpr int kStateFocusable = 11;
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// A client of the accessibility bus, used from its own thread while the window's thread serves
// the requests.
class TAtspiClient {
public:
    explicit TAtspiClient(const QString& address)
        : FBus(QDBusConnection::connectToBus(address, QStringLiteral("tavrel-atspi-walker"))) {}
    ~TAtspiClient() { QDBusConnection::disconnectFromBus(QStringLiteral("tavrel-atspi-walker")); }

    bool Connected() const { return FBus.isConnected(); }

    QList<TAtspiRef> Children(const TAtspiRef& ref) {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.Service, ref.Path.path(), kAccessible,
                                                           QStringLiteral("GetChildren"));
        const QDBusReply<QList<TAtspiRef>> reply = FBus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QList<TAtspiRef>{};
    }
    QString Name(const TAtspiRef& ref) {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.Service, ref.Path.path(),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << kAccessible << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> reply = FBus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }
    QString RoleName(const TAtspiRef& ref) {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.Service, ref.Path.path(), kAccessible,
                                                           QStringLiteral("GetRoleName"));
        const QDBusReply<QString> reply = FBus.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QString();
    }
    bool HasState(const TAtspiRef& ref, int state) {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.Service, ref.Path.path(), kAccessible,
                                                           QStringLiteral("GetState"));
        const QDBusReply<QList<uint>> reply = FBus.call(call, QDBus::Block, 5000);
        if (!reply.isValid() || reply.value().size() <= state / 32)
            return false;
        return reply.value()[state / 32] & (1u << (state % 32));
    }

    // Walks below `ref`; `unnamed` gets a line for each showing, focusable control without a
    // name. Items of lists, tables and trees are the content of their control, not controls.
    void Walk(const TAtspiRef& ref, const QString& trail, QStringList& unnamed, int& controls,
              int depth = 0) {
        if (depth > 40)
            return;
        const QString role = RoleName(ref);
        const QString name = Name(ref);
        if (HasState(ref, kStateFocusable)) {
            ++controls;
            if (name.trimmed().isEmpty())
                unnamed << trail + u'/' + role;
        }
        if (role == u"list" || role == u"table" || role == u"tree" || role == u"tree table" ||
            role == u"list box")
            return;
        for (const TAtspiRef& child : Children(ref))
            Walk(child, trail + u'/' + (name.isEmpty() ? role : name), unnamed, controls, depth + 1);
    }

    QDBusConnection FBus;
};

QString AccessibilityBusAddress() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    return reply.isValid() ? reply.value() : QString();
}

class TAtspiWalkTest : public TStartupFixture {};

} // namespace

TEST_F(TAtspiWalkTest, AScreenReaderFindsANameOnEveryFocusableControlOfTheWindowForPatient100) {
    if (QGuiApplication::platformName() != u"xcb" || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs a real X server and a session bus (dbus-run-session)";
    const QString address = AccessibilityBusAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "no accessibility bus (at-spi2-core)";
    qDBusRegisterMetaType<TAtspiRef>();
    qDBusRegisterMetaType<QList<TAtspiRef>>();
    InstallAccessibilityLayer(qApp, false);

    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();

    const QString applicationName = QCoreApplication::applicationName();
    // Every page once shown (so its controls are named as a user's visit names them), then one
    // walk: the bus lists the controls of all pages.
    for (int page = Window->pcMain()->count() - 1; page >= 0; --page) {
        Window->pcMain()->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    std::atomic<bool> done{false};
    QStringList unnamed;
    int controls = 0;
    bool found = false;
    std::thread walker([&] {
        TAtspiClient client(address);
        if (client.Connected()) {
            const TAtspiRef registry{QStringLiteral("org.a11y.atspi.Registry"),
                                     QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
            for (const TAtspiRef& application : client.Children(registry)) {
                if (client.Name(application) != applicationName)
                    continue;
                found = true;
                client.Walk(application, applicationName, unnamed, controls);
            }
        }
        done = true;
    });
    // The window's thread answers the walker's requests meanwhile.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 240000);
    walker.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(found) << "the program is not on the accessibility bus";
    EXPECT_GT(controls, 50);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral("\n")).toStdString();
}
