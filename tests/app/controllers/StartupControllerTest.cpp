// The start-up's loading without the window: the calls in their fixed order against the
// in-process server, each stage handed over as values before the next call, and every way a
// step ends the start with its message and no later call.
#include "StartupCallRecorder.h"

#include "app/controllers/TStartupController.h"
#include "base/MessageBox.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

namespace {

const QStringList kEnrolledOrder = {
    QStringLiteral("KDTV PATIENT"),   QStringLiteral("KDTV1 PTCHECK"),    QStringLiteral("KDWU HASKEY"),
    QStringLiteral("KDTV PROVIDER"),  QStringLiteral("KDTVSET GETCLINS"), QStringLiteral("KDTVSET GET"),
    QStringLiteral("KDTVSET INDICS"), QStringLiteral("KDTV HCT"),         QStringLiteral("KDTV INR"),
    QStringLiteral("KDTV3 PTADR"),    QStringLiteral("KDTV3 PTFONE"),     QStringLiteral("KDTV1 ACDATA"),
    QStringLiteral("KDTV1 LOCK"),     QStringLiteral("KDTV1 FLOWTT"),     QStringLiteral("KDTV1 OUTINR"),
    QStringLiteral("KDTV1 PCGOAL"),   QStringLiteral("KDTV2 SHOWRATE"),
};

using S = TStartupStage;
const std::vector<TStartupStage> kEnrolledStages = {
    S::Patient,     S::User,        S::Clinics,       S::Site,      S::Indications, S::Hct,
    S::LocalInrs,   S::Address,     S::Phones,        S::RecordTop, S::Locked,      S::Flowsheet,
    S::RecordReady, S::OutsideInrs, S::PercentInGoal, S::ShowRate,
};

class StartupController : public ::testing::Test {
protected:
    // Runs the loading for the patient; each stage is kept with the calls made before it.
    bool Run(const QString& patient) {
        TStartupController controller(Calls, [this](TStartupStage stage, const TStartupLoad& load) {
            Stages.push_back(stage);
            CallsAtStage.push_back(int(Calls.Calls.size()));
            Shown = load;
        });
        const bool started = controller.Run({patient, QStringLiteral("1")});
        Loaded = controller.Loaded();
        return started;
    }

    TTestServer Server;
    TStartupCallRecorder Calls{Server.Port()};
    std::vector<TStartupStage> Stages;
    std::vector<int> CallsAtStage;
    TStartupLoad Shown;
    TStartupLoad Loaded;
};

TEST_F(StartupController, EnrolledPatientLoadsInTheFixedOrder) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Run(QStringLiteral("100")));
    EXPECT_EQ(Calls.Procedures(), kEnrolledOrder);
    EXPECT_EQ(Stages, kEnrolledStages);
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // Every stage is handed over before the next call goes out: the address before the phones,
    // the record top's headline before the lock.
    auto callsBefore = [this](TStartupStage stage) {
        const auto at = std::find(Stages.begin(), Stages.end(), stage) - Stages.begin();
        return Calls.Procedures().mid(0, CallsAtStage.at(at)).last();
    };
    EXPECT_EQ(callsBefore(S::Address), QStringLiteral("KDTV3 PTADR"));
    EXPECT_EQ(callsBefore(S::RecordTop), QStringLiteral("KDTV1 ACDATA"));
    EXPECT_EQ(callsBefore(S::Locked), QStringLiteral("KDTV1 LOCK"));

    // The values the later calls take come from the earlier replies.
    const TPatientLoad& patient = Loaded.Patient;
    EXPECT_EQ(patient.Id, QStringLiteral("100"));
    EXPECT_EQ(patient.Name, QStringLiteral("DOE,JOHN Q"));
    EXPECT_FALSE(patient.VisitDateTime.isEmpty());
    EXPECT_EQ(Calls.IntervalMs, patient.TimeoutSeconds * 1000);
    EXPECT_FALSE(Loaded.User.Id.isEmpty());
    EXPECT_EQ(Calls.Calls.at(kEnrolledOrder.indexOf(u"KDTV1 LOCK"_qs)).second,
              QStringList{patient.Id + u'^' + Loaded.User.Id});
    EXPECT_EQ(Calls.Calls.at(kEnrolledOrder.indexOf(u"KDTVSET GET"_qs)).second,
              (QStringList{Loaded.ClinicId, patient.VisitDateTime}));
    EXPECT_EQ(Calls.Calls.at(kEnrolledOrder.indexOf(u"KDTV1 OUTINR"_qs)).second,
              QStringList{Loaded.Flowsheet.RecentInrList});
    EXPECT_EQ(Calls.Calls.at(kEnrolledOrder.indexOf(u"KDTV1 PCGOAL"_qs)).second,
              (QStringList{patient.Id, QStringLiteral("1")}));
    EXPECT_FALSE(Loaded.Site.Site.ClinicName.isEmpty());
    EXPECT_TRUE(Loaded.Site.Indications.has_value());
    EXPECT_TRUE(Loaded.LocalInrs.has_value());
    EXPECT_TRUE(Loaded.OutsideInrs.has_value());
    EXPECT_FALSE(Loaded.Flowsheet.Entries.empty());
    EXPECT_FALSE(Loaded.PercentInGoal.isEmpty());
    EXPECT_EQ(Shown.ShowRate, Loaded.ShowRate);
}

TEST_F(StartupController, NewPatientIsAskedThenNeitherLockedNorReadFromTheFile) {
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("New Anticoagulation Patient"), mbYes, QStringLiteral("Add patient to file"));
    ASSERT_TRUE(Run(QStringLiteral("101")));
    QStringList expected = kEnrolledOrder;
    for (const char* call : {"KDTV1 ACDATA", "KDTV1 LOCK", "KDTV1 FLOWTT"})
        expected.removeAll(QString::fromLatin1(call));
    EXPECT_EQ(Calls.Procedures(), expected);
    EXPECT_TRUE(Loaded.NewPatient);
    // The window learns of the new patient before the question is open (a time-out closing it
    // then must not unlock a record this run never locked).
    ASSERT_GE(Stages.size(), 2u);
    EXPECT_EQ(Stages.at(1), S::NotEnrolled);
    EXPECT_EQ(boxes.Pending(), 0);
    // Without a flowsheet the outside INRs are asked with the empty list.
    EXPECT_EQ(Calls.Calls.at(expected.indexOf(u"KDTV1 OUTINR"_qs)).second, QStringList{QStringLiteral("^")});
}

// Every way the loading ends the start: the one box it shows and the last call made.
struct TEndCase {
    const char* Name;
    const char* Procedure; // the procedure whose reply (or refusal) ends the start
    QStringList Reply;     // its reply, replaced; empty with Refused
    bool Refused;          // the server refuses the procedure with kRefusal
    const char* Caption;
    const char* Text;
    TMessageButton Answer = mbOK;
};

const char kRefusal[] = "Remote procedure refused by the test";

class StartupControllerEnds : public StartupController, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(StartupControllerEnds, ShowsWhyAndCallsNothingMore) {
    const TEndCase& c = GetParam();
    const QString procedure = QString::fromLatin1(c.Procedure);
    if (c.Refused)
        Calls.Refusals.insert(procedure, QString::fromLatin1(kRefusal));
    else
        Calls.Replies.insert(procedure, c.Reply);
    TScriptedMessageBoxes boxes;
    if (procedure == u"KDTV1 PTCHECK" && c.Reply == QStringList{QStringLiteral("1")})
        boxes.Expect(QStringLiteral("New Anticoagulation Patient"), c.Answer);
    else
        boxes.Expect(QString::fromLatin1(c.Caption), c.Answer, QString::fromLatin1(c.Text));

    EXPECT_FALSE(Run(QStringLiteral("100")));
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(Calls.Procedures().value(Calls.Procedures().size() - 1), procedure)
        << Calls.Procedures().join(u',').toStdString();
    // The calls up to the failing one are those of the fixed order.
    EXPECT_EQ(Calls.Procedures(), kEnrolledOrder.mid(0, Calls.Procedures().size()));
}

#define REFUSED(name, procedure)                                                                             \
    TEndCase {                                                                                               \
        name, procedure, {}, true, "Tavrel Cannot Start", kRefusal                                           \
    }

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupControllerEnds,
    ::testing::Values(
        TEndCase{"NoPatient",
                 "KDTV PATIENT",
                 {QStringLiteral("0^")},
                 false,
                 "No Patient Selected",
                 "No patient selected in your name.\r\nPlease sign into Nuvrel and then activate this tool."},
        TEndCase{"EmptyPatient", "KDTV PATIENT", {}, false, "No Patient Selected", "Please sign into Nuvrel"},
        TEndCase{"EnrolmentDeclined",
                 "KDTV1 PTCHECK",
                 {QStringLiteral("1")},
                 false,
                 "New Anticoagulation Patient",
                 "",
                 mbNo},
        TEndCase{"EnrolmentWithoutParameters",
                 "KDTV1 PTCHECK",
                 {QStringLiteral("99")},
                 false,
                 "Configuration Required",
                 "Tavrel parameters must be set\r\nbefore patient data can be added"},
        TEndCase{"NoClinics",
                 "KDTVSET GETCLINS",
                 {QStringLiteral("0")},
                 false,
                 "Configuration Required",
                 "Tavrel Parameters must be set\r\nprior to using this program."},
        TEndCase{"ClinicNotSetUp",
                 "KDTVSET GET",
                 {},
                 false,
                 "Configuration Required",
                 "Tavrel Parameters must be set prior to using this program."},
        REFUSED("PatientRefused", "KDTV PATIENT"), REFUSED("CheckRefused", "KDTV1 PTCHECK"),
        REFUSED("KeyRefused", "KDWU HASKEY"), REFUSED("ProviderRefused", "KDTV PROVIDER"),
        REFUSED("ClinicsRefused", "KDTVSET GETCLINS"), REFUSED("ParametersRefused", "KDTVSET GET"),
        REFUSED("IndicationsRefused", "KDTVSET INDICS"), REFUSED("HctRefused", "KDTV HCT"),
        REFUSED("AddressRefused", "KDTV3 PTADR"), REFUSED("PhonesRefused", "KDTV3 PTFONE"),
        REFUSED("RecordTopRefused", "KDTV1 ACDATA"), REFUSED("LockRefused", "KDTV1 LOCK"),
        REFUSED("FlowsheetRefused", "KDTV1 FLOWTT"), REFUSED("PercentInGoalRefused", "KDTV1 PCGOAL"),
        REFUSED("ShowRateRefused", "KDTV2 SHOWRATE")),
    [](const ::testing::TestParamInfo<TEndCase>& info) { return std::string(info.param.Name); });

TEST_F(StartupController, ChartHeldByAnotherSessionShowsItsHeadlineAndIsNotLocked) {
    TWireClient other;
    other.Connect(Server.Port());
    other.SignOnProvider();
    const std::string user = other.Call("KDTV PROVIDER", {}).Text;
    ASSERT_FALSE(other.Call("KDTV1 LOCK", {"100^" + user.substr(0, user.find('^'))}).IsError);

    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Chart Unavailable"), mbOK,
                 QStringLiteral("Chart for DOE,JOHN Q not accessible; in use by "));
    EXPECT_FALSE(Run(QStringLiteral("100")));
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Calls.Procedures().last(), QStringLiteral("KDTV1 ACDATA"));
    EXPECT_EQ(Stages.back(), S::RecordTop);
    EXPECT_TRUE(Shown.Top.LockedByOther);
}

// Failures the start goes on after: the local and the outside INRs.
TEST_F(StartupController, RefusedInrListsAreToldOrLeftOutAndTheStartGoesOn) {
    Calls.Refusals.insert(QStringLiteral("KDTV INR"), QString::fromLatin1(kRefusal));
    Calls.Refusals.insert(QStringLiteral("KDTV1 OUTINR"), QString::fromLatin1(kRefusal));
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Connection Error"), mbOK,
                 QStringLiteral("A problem was encountered communicating with the server."));
    ASSERT_TRUE(Run(QStringLiteral("100")));
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Calls.Procedures(), kEnrolledOrder);
    EXPECT_EQ(Stages, kEnrolledStages);
    EXPECT_FALSE(Loaded.LocalInrs.has_value());
    EXPECT_FALSE(Loaded.OutsideInrs.has_value());
}

TEST_F(StartupController, UnusableIndicationListIsToldAndLeftOut) {
    Calls.Replies.insert(QStringLiteral("KDTVSET INDICS"), {});
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Configuration Required"), mbOK,
                 QStringLiteral("KDTV INDICATIONS FOR CARE Parameter is corrupt.\r\nContact IRM."));
    ASSERT_TRUE(Run(QStringLiteral("100")));
    EXPECT_FALSE(Loaded.Site.Indications.has_value());
    EXPECT_EQ(Calls.Procedures(), kEnrolledOrder);
}

// A lost connection, or a time-out that closed the window while a stage's box was open: the
// start stops before the next step, and no lock is taken.
TEST_F(StartupController, EndedStartCallsNothingMore) {
    struct Case {
        const char* EndAfter;
        const char* LastCall;
    } cases[] = {{"KDTV PATIENT", "KDTV PATIENT"},
                 {"KDTV1 PTCHECK", "KDTV1 PTCHECK"},
                 {"KDTVSET GETCLINS", "KDTVSET GETCLINS"},
                 {"KDTVSET INDICS", "KDTVSET INDICS"},
                 {"KDTV3 PTADR", "KDTV3 PTFONE"},
                 {"KDTV1 ACDATA", "KDTV1 ACDATA"},
                 {"KDTV1 LOCK", "KDTV1 LOCK"},
                 {"KDTV1 FLOWTT", "KDTV1 FLOWTT"},
                 {"KDTV2 SHOWRATE", "KDTV2 SHOWRATE"}};
    for (const Case& c : cases) {
        TStartupCallRecorder calls(Server.Port());
        calls.EndAfter = QString::fromLatin1(c.EndAfter);
        TScriptedMessageBoxes boxes;
        TStartupController controller(calls, {});
        EXPECT_FALSE(controller.Run({QStringLiteral("100"), QStringLiteral("1")})) << c.EndAfter;
        EXPECT_EQ(calls.Procedures().last(), QString::fromLatin1(c.LastCall)) << c.EndAfter;
        EXPECT_TRUE(boxes.Shown().isEmpty()) << c.EndAfter;
        // Each run that took the lock gives it back for the next one.
        if (calls.Procedures().contains(u"KDTV1 LOCK"_qs))
            calls.Line(QStringLiteral("KDTV1 UNLOCK"), {QStringLiteral("100")});
    }
}

// A clinic change loads the parameter set on its own; a clinic not set up says so.
TEST_F(StartupController, SiteLoadsAloneForAClinicChange) {
    TStartupController controller(Calls, {});
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Run(QStringLiteral("100")));
    const int before = int(Calls.Calls.size());
    const std::optional<TSiteLoad> site = controller.LoadSite(Loaded.ClinicId, Loaded.Patient.VisitDateTime);
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->Site.ClinicName, Loaded.Site.Site.ClinicName);
    EXPECT_EQ(Calls.Procedures().mid(before), (QStringList{u"KDTVSET GET"_qs, u"KDTVSET INDICS"_qs}));

    boxes.Expect(QStringLiteral("Configuration Required"), mbOK,
                 QStringLiteral("prior to using this program."));
    Calls.Replies.insert(QStringLiteral("KDTVSET GET"), {});
    EXPECT_FALSE(controller.LoadSite(Loaded.ClinicId, Loaded.Patient.VisitDateTime).has_value());
    EXPECT_EQ(Calls.Procedures().last(), QStringLiteral("KDTVSET GET"));
    EXPECT_EQ(boxes.Pending(), 0);
}

} // namespace
