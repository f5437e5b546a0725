// The start-up of the real window against the reference server: the fixed call order, and
// every way the start-up ends the program before the window is shown.
#include "StartupHarness.h"

#include "app/StartupHooks.h"
#include "app/pages/HeaderPanel.h"
#include "base/MessageBox.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"
#include "server/WireClient.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QStringList kEnrolledOrder = {
    QStringLiteral("KDWU PARAM"),   QStringLiteral("KDTV PATIENT"),   QStringLiteral("KDTV1 PTCHECK"),
    QStringLiteral("KDWU HASKEY"),  QStringLiteral("KDTV PROVIDER"),  QStringLiteral("KDTVSET GETCLINS"),
    QStringLiteral("KDTVSET GET"),  QStringLiteral("KDTVSET INDICS"), QStringLiteral("KDTV HCT"),
    QStringLiteral("KDTV INR"),     QStringLiteral("KDTV3 PTADR"),    QStringLiteral("KDTV3 PTFONE"),
    QStringLiteral("KDTV1 ACDATA"), QStringLiteral("KDTV1 LOCK"),     QStringLiteral("KDTV1 FLOWTT"),
    QStringLiteral("KDTV1 OUTINR"), QStringLiteral("KDTV1 PCGOAL"),   QStringLiteral("KDTV2 SHOWRATE"),
};

} // namespace

TEST_F(TStartupFixture, EnrolledPatientCallsInTheFixedOrder) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    EXPECT_EQ(CallOrder(), kEnrolledOrder);
    EXPECT_EQ(Window->CreateProgress(), kProgressLoaded);
    EXPECT_EQ(Window->Run().UserId.isEmpty(), false);
    EXPECT_EQ(Window->Run().SaveMode, QStringLiteral("SAVE"));
    EXPECT_EQ(Window->Run().VisitCategory, QStringLiteral("A"));

    // Closing releases the lock while the connection is still there.
    Window->close();
    EXPECT_EQ(CallOrder().last(), QStringLiteral("KDTV1 UNLOCK"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(TStartupFixture, NewPatientIsNeitherLockedNorUnlocked) {
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("New Anticoagulation Patient"), mbYes,
                 QStringLiteral("NOT in Anticoagulation database"));
    ASSERT_TRUE(StartPatient(QStringLiteral("101")));
    QStringList expected = kEnrolledOrder;
    expected.removeAll(QStringLiteral("KDTV1 ACDATA"));
    expected.removeAll(QStringLiteral("KDTV1 LOCK"));
    expected.removeAll(QStringLiteral("KDTV1 FLOWTT"));
    EXPECT_EQ(CallOrder(), expected);
    EXPECT_TRUE(Window->Run().NewPatient);
    Window->close();
    EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 UNLOCK")));
}

// Every start-up that ends the program: what it shows and how far the calls went.
struct TEndCase {
    const char* Name;
    std::string Sql;      // change to the demo data first
    QStringList Extra;    // command line after server and port
    const char* Caption;  // the one box shown
    const char* Text;     // part of its text
    const char* LastCall; // the last logged call
};

class TStartupEnds : public TStartupFixture, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(TStartupEnds, ShowsWhyAndEndsBeforeTheWindow) {
    const TEndCase& c = GetParam();
    if (!c.Sql.empty())
        Sql(c.Sql);
    TScriptedMessageBoxes boxes;
    boxes.Expect(QString::fromLatin1(c.Caption),
                 std::string(c.Caption) == "New Anticoagulation Patient" ? mbNo : mbOK,
                 QString::fromLatin1(c.Text));
    EXPECT_FALSE(Start(c.Extra));
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(CallOrder().value(CallOrder().size() - 1), QString::fromLatin1(c.LastCall))
        << CallOrder().join(u',').toStdString();
    EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 LOCK")));
    EXPECT_FALSE(Window->isVisible());
    EXPECT_LT(Window->CreateProgress(), kProgressLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, TStartupEnds,
    ::testing::Values(
        TEndCase{
            "NoPatient", "", {}, "No Patient Selected", "No patient selected in your name.", "KDTV PATIENT"},
        TEndCase{"UnknownPatient",
                 "",
                 {QStringLiteral("D=999999")},
                 "No Patient Selected",
                 "Please sign into Nuvrel",
                 "KDTV PATIENT"},
        TEndCase{"VersionMismatch",
                 "INSERT OR REPLACE INTO settings(key, value) VALUES('required_client_version', '0.9.0.0')",
                 {QStringLiteral("D=100")},
                 "Version Mismatch",
                 "'0.9.0.0' is the required version.",
                 "KDWU PARAM"},
        TEndCase{"NewPatientDeclined",
                 "",
                 {QStringLiteral("D=101")},
                 "New Anticoagulation Patient",
                 "Add patient to file and continue?",
                 "KDTV1 PTCHECK"},
        TEndCase{"EnrolmentWithoutParameters",
                 "UPDATE clinics SET letter_heading = ''",
                 {QStringLiteral("D=101")},
                 "Configuration Required",
                 "before patient data can be added",
                 "KDTV1 PTCHECK"},
        TEndCase{"NoClinics",
                 "UPDATE clinics SET configured = 0",
                 {QStringLiteral("D=100")},
                 "Configuration Required",
                 "prior to using this program.",
                 "KDTVSET GETCLINS"},
        TEndCase{"ClinicNotSetUp",
                 "UPDATE clinics SET letter_heading = ''",
                 {QStringLiteral("D=100")},
                 "Configuration Required",
                 "Tavrel Parameters must be set prior to using this program.",
                 "KDTVSET GET"}),
    [](const ::testing::TestParamInfo<TEndCase>& info) { return std::string(info.param.Name); });

TEST_F(TStartupFixture, ChartHeldByAnotherSessionIsUnavailable) {
    TWireClient other;
    other.Connect(Server->Port());
    other.SignOnProvider();
    ASSERT_TRUE(other.CreateContext());
    const std::string user = other.Call("KDTV PROVIDER", {}).Text;
    ASSERT_FALSE(other.Call("KDTV1 LOCK", {"100^" + user.substr(0, user.find('^'))}).IsError);

    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Chart Unavailable"), mbOK,
                 QStringLiteral("Chart for DOE,JOHN Q not accessible; in use by "));
    EXPECT_FALSE(StartPatient(QStringLiteral("100")));
    EXPECT_EQ(CallOrder().last(), QStringLiteral("KDTV1 ACDATA"));
    // The other session's lock is left alone.
    Window.reset();
    EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 UNLOCK")));
}

TEST_F(TStartupFixture, UnusableIndicationListKeepsTheBuiltInItems) {
    Sql("DELETE FROM indications");
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Configuration Required"), mbOK,
                 QStringLiteral("KDTV INDICATIONS FOR CARE Parameter is corrupt."));
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    TKDComboBox* indications = Find<TKDComboBox>("cbxIndic");
    ASSERT_EQ(indications->Count(), 10);
    EXPECT_EQ(indications->DisplayText(9), QStringLiteral("other"));
    EXPECT_EQ(Window->CreateProgress(), kProgressLoaded);
}

TEST_F(TStartupFixture, TimeOutWhileAStartupBoxIsOpenClosesWithoutLocking) {
    // The inactivity timer fires while a box of the early start-up is open; below its ready
    // stage the window closes at once, and the start-up goes no further.
    struct Case {
        const char* Patient;
        const char* Caption;
    } cases[] = {{"101", "New Anticoagulation Patient"}, {"103", "Bad Address Indicator"}};
    for (const Case& c : cases) {
        TMessageBoxHandler previous = SetMessageBoxHandler([this, &c](const TMessageBoxRequest& request) {
            EXPECT_EQ(request.Caption, QString::fromLatin1(c.Caption));
            EXPECT_TRUE(Window->TimeoutCondition());
            Window->TimeOutAction();
            return request.Buttons.contains(mbYes) ? int(mbYes) : int(mbOK);
        });
        EXPECT_FALSE(StartPatient(QString::fromLatin1(c.Patient))) << c.Patient;
        SetMessageBoxHandler(previous);
        EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 LOCK"))) << c.Patient;
        EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 UNLOCK"))) << c.Patient;
        EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 FLOWTT"))) << c.Patient;
        Window.reset();
        ResetRemoteCallLayer();
    }
}

TEST_F(TStartupFixture, UnlockToolReleasesTheChosenRecordOnly) {
    TScriptedMessageBoxes boxes;
    boxes.Always(QStringLiteral("Record Unlocked"), mbOK);
    boxes.Always(QStringLiteral("Unlock Own Record"), mbYes);
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    const int before = CallOrder().size();
    Window->ShowUnlockList();
    EXPECT_EQ(CallOrder().value(before), QStringLiteral("KDTV1 GETPT"));
    // Nothing selected: nothing is sent.
    Find<TKDComboBox>("orbxPTlU")->SetItemIndex(-1);
    Window->UnlockSelected();
    EXPECT_EQ(CallOrder().size(), before + 1);
    ASSERT_GT(Find<TKDComboBox>("orbxPTlU")->Count(), 0);
    Find<TKDComboBox>("orbxPTlU")->SetItemIndex(0);
    Window->UnlockSelected();
    EXPECT_EQ(CallOrder().last(), QStringLiteral("KDTV1 UNLOCK"));
    EXPECT_FALSE(Find<QWidget>("pnlUnlock")->isVisibleTo(Window.get()));

    // On screen: entering the list selects its first line and guides a screen-reader user. The
    // list holds the locked records: another user's chart keeps one locked.
    TWireClient other;
    other.Connect(Server->Port());
    other.SignOnProvider();
    ASSERT_EQ(other.Call("KDTV1 LOCK", {"102"}).Text, "1");
    QStringList spoken;
    StartupHooks().ScreenReaderActive = [] { return true; };
    StartupHooks().Speak = [&spoken](const QString& text) { spoken << text; };
    ShowAndActivate();
    Window->pcMain()->setCurrentWidget(Find<QWidget>("tsSTAT"));
    auto* list = Find<TKDComboBox>("orbxPTlU");
    list->SetItemIndex(-1);
    Window->ShowUnlockList();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->ItemIndex() == 0; }));
    EXPECT_EQ(list->Text(), list->DisplayText(0));
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_TRUE(spoken.first().startsWith(QStringLiteral("Type patient name, last initial/last 4")));
}

TEST_F(TStartupFixture, CancelledSignOnEndsTheProgram) {
    // The call layer keeps quiet about a sign-on the user did not complete; the start-up
    // shows the broker's last error text once and ends.
    CancelSignOn = true;
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Error"), mbOK, QStringLiteral("User Cancelled Login Process"));
    EXPECT_FALSE(StartPatient(QStringLiteral("100")));
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(CallOrder().isEmpty());
}

TEST_F(TStartupFixture, ServerThatDoesNotAnswerEndsWithTheBrokersError) {
    // A port nobody listens on: the connect fails before any sign-on window.
    TScriptedMessageBoxes boxes;
    boxes.Always(QStringLiteral("Error"), mbOK);
    StartupHooks().Arguments = [] {
        return QStringList{QStringLiteral("S=127.0.0.1"), QStringLiteral("P=1"), QStringLiteral("D=100")};
    };
    StartupHooks().Connect = [](const QString& context) {
        return ConnectFromCommandLine(context, {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=1")});
    };
    Window = std::make_unique<TfrmTavrel>();
    EXPECT_FALSE(Window->FormCreate());
    // One box: the broker's last error is the text the connect has shown already.
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown().first().Text.contains(QStringLiteral("Error encountered.")));
    EXPECT_TRUE(CallOrder().isEmpty());
}

TEST_F(TStartupFixture, LostConnectionDuringStartupEndsTheProgram) {
    // The server goes away while the bad-address warning of patient 103 is open.
    QStringList captions;
    TMessageBoxHandler previous = SetMessageBoxHandler([this, &captions](const TMessageBoxRequest& request) {
        captions << request.Caption;
        if (request.Caption == u"Bad Address Indicator")
            Server.reset();
        return int(mbOK);
    });
    EXPECT_FALSE(StartPatient(QStringLiteral("103")));
    SetMessageBoxHandler(previous);
    EXPECT_EQ(Terminations, 1);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Bad Address Indicator"), QStringLiteral("Server Error")}));
    EXPECT_FALSE(CallOrder().contains(QStringLiteral("KDTV1 ACDATA")));
}

TEST_F(TStartupFixture, SignOnRefusalIsShownThroughTheProgramsMessageBox) {
    // A wrong verify code: the sign-on window's error goes through the program's one box
    // (so a test's script sees it), the window stays for a second try, and that one starts.
    WrongVerifyFirst = QStringLiteral("wrong1234!!");
    QList<TMessageBoxRequest> shown;
    TMessageBoxHandler previous = SetMessageBoxHandler([&shown](const TMessageBoxRequest& request) {
        shown << request;
        return int(mbOK);
    });
    EXPECT_TRUE(StartPatient(QStringLiteral("100")));
    SetMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().Text, QStringLiteral("Not a valid ACCESS CODE/VERIFY CODE pair."));
    EXPECT_EQ(shown.first().Kind, TMessageKind::Error);
    EXPECT_EQ(shown.first().Buttons, QList<TMessageButton>{mbOK});
}

TEST_F(TStartupFixture, LostConnectionAfterLoadingIsReportedOnce) {
    // The server goes away while the window is open: the next call tells the user and ends
    // the program; closing the window then must not report the same loss again.
    QStringList captions;
    TMessageBoxHandler previous = SetMessageBoxHandler([&captions](const TMessageBoxRequest& request) {
        captions << request.Caption;
        return int(mbOK);
    });
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    Server.reset();
    Find<QPushButton>("btnSwitch")->click();
    EXPECT_EQ(Terminations, 1);
    Window->close();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Server Error")});
}
