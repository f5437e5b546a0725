// The main window's side of the completion controller: the pages' values it reads and the calls
// it makes, the window's own dialogs and record-top save among them.
#include "app/CompletionWiring.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/TfrmTavrel.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/DateTexts.h"
#include "broker/BusyCursor.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "encounter/TfrmVQE.h"
#include "foundation/remote/RemoteCall.h"

using namespace app;

namespace {

// One list parameter whose subscripts are the items' numbers from 0, loaded on the broker
// directly.
void SendListCall(const QString& procedure, const QStringList& items) {
    const TBusyCursor busy;
    TTelvar& broker = EnsureSharedBroker();
    broker.SetClearParameters(true);
    broker.SetRemoteProcedure(procedure);
    TParamRecord& list = broker.Param()[0];
    list.PType = TParamType::list;
    for (qsizetype i = 0; i < items.size(); ++i)
        list.Mult.Set(QString::number(i), items[i]);
    broker.Call();
}

} // namespace

bool SharedBrokerConnected() {
    const TTelvar* broker = SharedBroker();
    return broker && broker->Connected();
}

// What the pages hold and the run state, as the completion reads them.
TCompletionInput CompletionInputOf(const TfrmTavrel& window, bool relock) {
    TCompletionInput in;
    in.Run = window.Run();
    in.Site = window.Site();
    in.Info = window.EnterInfo()->SaveValues();
    in.Exit = window.ExitPage()->SaveValues();
    in.LastInrValue = window.Header()->LastInrValue();
    in.LastInrDate = window.Header()->LastInrDate();
    in.IndicationText = window.Header()->IndicationText();
    in.Goal = window.Header()->Goal();
    in.ClinicText = window.Header()->ClinicText();
    in.Discharged = window.Preferences()->Discharged();
    for (const TFlowsheetEntry& row : window.Flowsheet()->Record().Entries)
        in.FiledInrs << qMakePair(ParseDisplayDate(row.DateText()), row.Inr());
    in.ICD10Active = window.ICD10Active();
    in.Relock = relock;
    return in;
}

// The server calls, and the window's own steps the save runs between them.
TCompletionCalls CompletionCallsOf(TfrmTavrel& window) {
    TCompletionCalls calls;
    calls.Call = [](const QString& procedure, const QStringList& literals) {
        return CallLines(procedure, literals);
    };
    calls.SendList = SendListCall;
    calls.ClearFutureAppointments = ClearFutureAppointments;
    calls.Connected = SharedBrokerConnected;
    calls.PlaceOrders = [&window](bool inr, bool cbc) {
        window.Run().CosignMode = 2;
        if (window.CheckCosignature() == u"0") {
            if (inr)
                window.OrderLab(window.Run().PatientId, window.Run().UserId, QStringLiteral("INR"));
            if (cbc)
                window.OrderLab(window.Run().PatientId, window.Run().UserId, QStringLiteral("CBC"));
        }
        return window.Run().CosignerId;
    };
    calls.AskConditions = [&window](const QString& encounterLocation) -> std::optional<QString> {
        TfrmVQE& conditions = window.VQEDialog();
        conditions.SetScreenReaderActive(StartupHooks().ScreenReaderActive &&
                                         StartupHooks().ScreenReaderActive());
        conditions.Initialize(window.Run().PatientId, window.Run().VisitDateTime, encounterLocation);
        if (conditions.AskAny() && !AskVisitConditions(conditions))
            return std::nullopt;
        return conditions.GetSCString();
    };
    calls.SaveRecordTop = [&window] {
        // The record top goes on the broker directly, past the call layer's cursor.
        const TBusyCursor busy;
        window.AddTop();
        return TCompletionCalls::TRecordTopSaved{window.Run().NextDrawText, window.Run().ComplexityLevel};
    };
    calls.FileNote = [&window] { window.FileProgressNote(); };
    return calls;
}
