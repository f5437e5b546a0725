// The loaded window's own rules: closing with a pending note, the Edit and View menus, the
// page navigation checks and the clinic change.
#include "StartupHarness.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/dialogs/TfrmAboutTVL.h"
#include "app/dialogs/TfrmSplashTVL.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "app/pages/UtilitiesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "broker/wire/BrokerError.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

// A round starts a session, gives the run a note id and closes the window. The scripted answer and
// the outcome of OnFileNote then decide how the close goes on, and the remote call log shows what
// it did.
TEST_F(TStartupFixture, ClosingWithAPendingNoteAsksWhatToDoWithIt) {
    struct Case {
        const char* Name;
        TMessageButton Answer;
        bool FilingFails;
        bool Filed;
        // The last call shows the order of the closing steps. After No, the delete is last, so the
        // unlock that is also required below came before it. After Yes, the unlock is last,
        // whether or not the filing succeeded.
        const char* LastCall;
    } cases[] = {{"deleted", mbNo, false, false, "NTQ DELETE RECORD"},
                 {"filed", mbYes, false, true, "KDTV1 UNLOCK"},
                 {"filing refused", mbYes, true, false, "KDTV1 UNLOCK"}};
    for (const Case& c : cases) {
        TScriptedMessageBoxes boxes;
        // The boxes must be scripted before close(), because the questions are asked and answered
        // before close() returns.
        boxes.Expect(QStringLiteral("File Progress Note?"), c.Answer,
                     QStringLiteral("You have a progress note"));
        // A note that could not be filed is not closed over in silence: the user hears why.
        if (c.FilingFails)
            boxes.Expect(QStringLiteral("Progress Note Not Filed"), mbOK,
                         QStringLiteral("could not be filed:\r\nSignature code is not valid."));
        ASSERT_TRUE(StartPatient(QStringLiteral("100"))) << c.Name;
        bool filed = false;
        Window->OnFileNote = [&filed, &c] {
            // The throw comes before the flag is set, so a refused filing leaves filed false. Its
            // text must reappear in the second box, after "could not be filed:".
            if (c.FilingFails)
                throw EBrokerError("Signature code is not valid.", "", 0, "");
            filed = true;
        };
        Window->Run().NoteId = QStringLiteral("999999");
        Window->close();
        EXPECT_EQ(filed, c.Filed) << c.Name;
        EXPECT_EQ(boxes.Pending(), 0) << c.Name;
        const QStringList order = CallOrder();
        EXPECT_EQ(order.last(), QString::fromLatin1(c.LastCall)) << c.Name;
        EXPECT_TRUE(order.contains(QStringLiteral("KDTV1 UNLOCK"))) << c.Name;
        // The next round starts from a fresh connection and window.
        BridgeDialog.reset();
        // The hook holds references to filed and c, which end with this round, so the window that
        // owns the hook must go first. The window also makes remote calls, so it is destroyed
        // before the call layer is reset.
        Window.reset();
        ResetRemoteCallLayer();
    }
}

// The menu works out its entries from the focused control when it is about to show. The table
// checks that choice control by control, then the last part runs a real paste and undo.
TEST_F(TStartupFixture, EditMenuActsOnTheFocusedEditControl) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    auto* menu = Find<QMenu>("mnuEdit");
    auto* undo = Find<QAction>("mnuEditUndo");
    auto* cut = Find<QAction>("mnuEditCut");
    auto* copy = Find<QAction>("mnuEditCopy");
    auto* paste = Find<QAction>("mnuEditPaste");
    // With known text on the clipboard, the state of Paste depends on the control and not on what
    // an earlier program or test left there.
    QApplication::clipboard()->setText(QStringLiteral("clipboard text"));

    Window->pcMain()->setCurrentWidget(Window->EnterInfo());
    // The sub-page has to be the current one, since a field on a hidden page cannot take the
    // focus.
    Find<QTabWidget>("pcInfo")->setCurrentWidget(Find<QWidget>("tsNewFSEntry"));
    QLineEdit* notice = Find<QLineEdit>("edtPtNote");
    QLineEdit* weeklyMilligrams = Find<QLineEdit>("edtTotM");
    notice->setFocus();
    // QLineEdit::setText clears the undo history, which is why Undo is expected off in the rows
    // below although the field has text.
    notice->setText(QStringLiteral("Called patient"));
    notice->selectAll();

    struct Case {
        const char* Name;
        // Prepare puts the focus and the selection in place itself, so a row does not depend on
        // the state left by the row before.
        std::function<void()> Prepare;
        bool Undo, Cut, Copy, Paste;
    } cases[] = {
        {"edit with a selection",
         [&] {
             notice->setFocus();
             notice->selectAll();
         },
         false, true, true, true},
        {"edit without a selection",
         [&] {
             // Without a selection there is nothing to cut or copy, while Paste needs no
             // selection.
             notice->setFocus();
             notice->deselect();
         },
         false, false, false, true},
        {"read-only total",
         [&] {
             // The selection is enough for Cut and Copy to be offered here; the read-only state
             // shows in Paste alone.
             weeklyMilligrams->setFocus();
             weeklyMilligrams->selectAll();
         },
         false, true, true, false},
        {"a button", [&] { Find<QPushButton>("btnClose")->setFocus(); }, false, false, false, false},
    };
    for (const Case& c : cases) {
        c.Prepare();
        QApplication::processEvents();
        // Emitting the signal by hand refreshes the entries without opening a popup, so the focus
        // stays on the control under test. The events are processed first so that the focus change
        // has arrived.
        emit menu->aboutToShow();
        EXPECT_EQ(undo->isEnabled(), c.Undo) << c.Name;
        EXPECT_EQ(cut->isEnabled(), c.Cut) << c.Name;
        EXPECT_EQ(copy->isEnabled(), c.Copy) << c.Name;
        EXPECT_EQ(paste->isEnabled(), c.Paste) << c.Name;
    }

    // Paste replaces the selection of the control the menu was opened on.
    notice->setFocus();
    notice->selectAll();
    // The last row left a button focused and Paste disabled, and triggering a disabled action does
    // nothing. The field is therefore focused again and the entries are refreshed before the
    // trigger.
    emit menu->aboutToShow();
    paste->trigger();
    EXPECT_EQ(notice->text(), QStringLiteral("clipboard text"));
    // Undo was still disabled at the last refresh, before the paste, so the entries are refreshed
    // once more. One undo must then take back the whole replacement, both the inserted text and
    // the removed selection.
    emit menu->aboutToShow();
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(notice->text(), QStringLiteral("Called patient"));
}

// The entries are triggered one after another in the same window, so a row starts on the page that
// the row before selected.
TEST_F(TStartupFixture, ViewMenuSelectsPagesAndSubPages) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    TEnterInfoPage* info = Window->EnterInfo();
    auto* subPages = Find<QTabWidget>("pcInfo");
    struct Case {
        const char* Entry;
        QWidget* Page;
        // A null sub-page means that only the main page is checked. The three rows on the info
        // page share their main page, so the sub-page is what tells them apart.
        QWidget* SubPage;
    } cases[] = {
        {"mnuViewFlow", Window->Flowsheet(), nullptr},
        {"mnuViewUp", Window->Preferences(), nullptr},
        {"mnuViewComplications", info, Find<QWidget>("tsComplications")},
        {"mnuViewOLD", info, Find<QWidget>("tsOLD")},
        {"mnuViewNewFS", info, Find<QWidget>("tsNewFSEntry")},
        {"mnuViewExit", Window->ExitPage(), nullptr},
        {"mnuViewSTAT", Window->Utilities(), nullptr},
        {"mnuViewDem", Window->Demographics(), nullptr},
    };
    for (const Case& c : cases) {
        Find<QAction>(c.Entry)->trigger();
        EXPECT_EQ(Window->pcMain()->currentWidget(), c.Page) << c.Entry;
        if (c.SubPage) {
            EXPECT_EQ(subPages->currentWidget(), c.SubPage) << c.Entry;
        }
    }
    // The demo provider holds the programmer key: the call log entry is offered.
    EXPECT_TRUE(Find<QAction>("mnuHelpBroker")->isVisible());
}

TEST_F(TStartupFixture, PagesNeedAClinic) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    // Index -1 clears the selection, which leaves the window without a clinic.
    Find<TKDComboBox>("cbxSite")->SetItemIndex(-1);
    boxes.Expect(QStringLiteral("Clinic Required"), mbOK,
                 QStringLiteral("Must have a Clinic selected to proceed."));
    // The page change itself sets off the check. By the time this call returns, the box has been
    // answered and Demographics is the current page instead of the one asked for.
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Window->pcMain()->currentWidget(), Window->Demographics());
}

TEST_F(TStartupFixture, ClinicChangeReloadsTheParametersButNotThePillStrength) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    TKDComboBox* site = Find<TKDComboBox>("cbxSite");
    ASSERT_EQ(site->Count(), 2);
    const QString firstClinic = Window->Site().ClinicName;
    const QString strength = Find<TKDComboBox>("cboPS")->Text();
    // This relies on the list having exactly two clinics, as asserted above: index 0 gives 1, and
    // index 1 gives 0.
    const int other = site->ItemIndex() == 0 ? 1 : 0;
    const int before = CallOrder().size();
    // A pick in the list, as the user makes it.
    site->SetItemIndex(other);
    emit site->Changed();
    const QStringList calls = CallOrder().mid(before);
    // The calls made during the start are cut off by mid(before), and the rest is compared as a
    // whole. A missing, extra or reordered call fails the test, and so would handling the change
    // twice.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("KDTVSET GET"), QStringLiteral("KDTVSET INDICS"),
                                  QStringLiteral("KDTV APPTMTCH")}));
    EXPECT_NE(Window->Site().ClinicName, firstClinic);
    EXPECT_TRUE(Window->Run().ClinicChanged);
    // The pill strength was read before the change, so this fails if the newly loaded clinic
    // settings overwrite it.
    EXPECT_EQ(Find<TKDComboBox>("cboPS")->Text(), strength);
    EXPECT_FALSE(Window->Run().VisitDateTime.isEmpty());
    // Each clinic's own settings show: encounter credit and the draw time differ between them.
    const bool credit = Window->Site().EncounterCreditEnabled == u"1";
    // The expected states come from the settings just loaded, not from fixed values, so the checks
    // hold whichever clinic was selected at the start.
    EXPECT_EQ(Find<QGroupBox>("gbxPCE")->isEnabled(), credit);
    EXPECT_EQ(Find<QTimeEdit>("dtpAppTime")->isHidden(), !Window->Site().AppointmentTimeEnabled());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// This test does not call ShowAndActivate, so it reads isHidden, which tells a widget's own state.
// isVisible would also depend on the parents being shown.
TEST_F(TStartupFixture, DischargeAndItsUndoReachEveryPage) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    auto* discharge = Find<QCheckBox>("ckbDC");
    auto* complexity = Find<QLabel>("lblComplex");
    auto* stop = Find<QLineEdit>("edtStop");
    auto* standard = Find<QRadioButton>("rbStandard");
    auto* nextDraw = Find<QGroupBox>("gbxNextDraw");
    auto* orderInr = Find<QCheckBox>("ckbOrderINR");
    ASSERT_FALSE(discharge->isChecked());

    // Ticked: the stop date is today, the header says inactive, no next draw and no orders.
    discharge->click();
    EXPECT_EQ(stop->text(), DisplayDateText(Today()));
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("edtDuration")->isEnabled());
    EXPECT_EQ(complexity->text(), QStringLiteral("Inactive Patient"));
    EXPECT_FALSE(complexity->isHidden());
    EXPECT_FALSE(standard->isChecked());
    EXPECT_FALSE(standard->isEnabled());
    EXPECT_TRUE(nextDraw->isHidden());
    EXPECT_FALSE(orderInr->isChecked());
    EXPECT_FALSE(orderInr->isEnabled());
    // The level follows the discharge box: 2 while the patient is inactive, and 0 again once the
    // box is unticked.
    EXPECT_EQ(Window->Run().ComplexityLevel, 2);

    // Unticked: standard care again, the next draw back on the scheduled date, the INR
    // order offered when the clinic has its item.
    discharge->click();
    EXPECT_TRUE(stop->text().isEmpty());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(complexity->isHidden());
    EXPECT_TRUE(standard->isChecked());
    EXPECT_TRUE(standard->isEnabled());
    EXPECT_FALSE(nextDraw->isHidden());
    // The scheduled value carries a time as well, so its date part alone is compared with the date
    // field.
    EXPECT_EQ(Find<QDateEdit>("dtpNextApp")->date(), Window->Run().ScheduledDrawDate.date());
    // Undoing the discharge must not offer an order the clinic cannot place: without an order item
    // the box stays unticked and disabled.
    const bool inrOrderable = !Window->Site().InrOrderItem.isEmpty();
    EXPECT_EQ(orderInr->isChecked(), inrOrderable);
    EXPECT_EQ(orderInr->isEnabled(), inrOrderable);
    EXPECT_EQ(Window->Run().ComplexityLevel, 0);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST(EnableChildControls, DisablesChildrenAndContainer) {
    // Qt widgets cannot be built without an application object, and this test has no fixture to
    // start one. The function is static, so no main window is needed.
    EnsureGuiApplication();
    QGroupBox box;
    auto* a = new QPushButton(&box);
    auto* b = new QLineEdit(&box);
    TfrmTavrel::EnableChildControls(&box, false);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    // This half shows that the children are handled themselves. A child disabled by its own call
    // stays disabled when just its container is enabled again, so both must be switched back on.
    TfrmTavrel::EnableChildControls(&box, true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(box.isEnabled());
}

TEST_F(TStartupFixture, VersionCheckComparesNumbers) {
    // The program's own version is the build's (1.0.0.0 in the test executable).
    struct Case {
        const char* Required;
        bool Starts;
    } cases[] = {{"1.0.0.0", true}, {"1.0.0", true},      {"1.0.10.0", true},
                 {"1,0,0,1", true}, {"0.9.99.99", false}, {"", false}};
    for (const Case& c : cases) {
        // The setting is written before StartPatient, whose result depends on it, and it replaces
        // the value of the round before.
        Sql(std::string("INSERT OR REPLACE INTO settings(key, value) VALUES('required_client_version', '") +
            c.Required + "')");
        TScriptedMessageBoxes boxes;
        if (!c.Starts)
            boxes.Expect(QStringLiteral("Version Mismatch"), mbOK,
                         QStringLiteral("is not the correct version."));
        EXPECT_EQ(StartPatient(QStringLiteral("100")), c.Starts) << c.Required;
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
    }
}

TEST_F(TStartupFixture, SplashClosesAtTheFirstActivation) {
    ShowSplash();
    ASSERT_NE(SplashWindow(), nullptr);
    EXPECT_TRUE(SplashWindow()->lblVersion()->text().startsWith(QStringLiteral("version 1.")));
    EXPECT_EQ(SplashWindow()->windowTitle(), QStringLiteral("Tavrel Splash Screen"));
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    // The splash is looked up anew, because the null answer is the sign that the activation closed
    // it.
    EXPECT_EQ(SplashWindow(), nullptr);
    CloseSplash(); // a later call finds no splash and does nothing
}

// A lab location chooses the outside-lab sub-page when the window first comes up; a later
// return to the window (a message box's or another window's closing) leaves the sub-page the
// user chose.
TEST_F(TStartupFixture, OnlyTheFirstActivationChoosesTheSubPageByTheLabLocation) {
    TScriptedMessageBoxes boxes;
    // The reminder is answered with OK throughout; how often it comes is not part of this test.
    boxes.Always(QStringLiteral("Reminder"), mbOK);
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    // The location must be in place before ShowAndActivate, since the first activation is what
    // reads it to choose the sub-page.
    Find<QLineEdit>("edtLoc")->setText(QStringLiteral("City Lab"));
    ShowAndActivate();
    auto* subPages = Find<QTabWidget>("pcInfo");
    EXPECT_EQ(subPages->currentWidget(), Find<QWidget>("tsOLD"));

    // Both sub-pages differ from the outside-lab one, so a repeated choice by location would show
    // as a changed page.
    for (const char* chosen : {"tsNewFSEntry", "tsComplications"}) {
        subPages->setCurrentWidget(Find<QWidget>(chosen));
        QWidget other;
        other.setWindowTitle(QStringLiteral("another window"));
        // Another window has to take the activation first; otherwise the main window would still
        // be active and ShowAndActivate would bring no new activation to test.
        ASSERT_TRUE(ActivateAndWait(&other));
        other.close();
        ShowAndActivate();
        EXPECT_EQ(subPages->currentWidget(), Find<QWidget>(chosen)) << chosen;
    }
}

TEST_F(TStartupFixture, AboutWindowShowsTheVersionValues) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    QString crc, company, title;
    // The driver is set up before the menu entry is triggered, because the modal window keeps that
    // call from returning until accept() ends it. The texts are copied into local strings so that
    // the checks do not need the window afterwards.
    auto about = DriveNextModal<TfrmAboutTVL>(QStringLiteral("frmAboutTVL"), [&](TfrmAboutTVL* window) {
        title = window->windowTitle();
        crc = window->lblCrc()->text();
        company = window->findChild<QLabel*>(QStringLiteral("lblCompanyName"))->text();
        window->accept();
    });
    Find<QAction>("mnuHelpAbout")->trigger();
    EXPECT_TRUE(about->Done());
    EXPECT_EQ(title, QStringLiteral("About Tavrel"));
    // The value changes with the program, so just its form is checked: eight hexadecimal digits in
    // capitals, such as "CRC: 0A1B2C3D".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CRC: [0-9A-F]{8}$")).match(crc).hasMatch())
        << crc.toStdString();
    EXPECT_TRUE(company.startsWith(QStringLiteral("Developed by the ")));
}

TEST_F(TStartupFixture, ScreenReaderMakesStaticTextsReachable) {
    // The hook is set before the start, since the labels are checked without the window being
    // shown.
    StartupHooks().ScreenReaderActive = [] { return true; };
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    // A QLabel takes no focus by default, so the Tab policy here can only have been set for the
    // screen reader.
    EXPECT_EQ(Find<QLabel>("lblPtName")->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(Find<QLabel>("lblLastINR")->focusPolicy(), Qt::TabFocus);
    // Sunday milligrams, then tablets and milligrams day by day, then the two totals.
    auto nextTabStop = [](QWidget* w) {
        // The step comes before the test, so the search never answers with the starting widget
        // straight away. The focus chain is a ring, so the search ends as long as one widget in it
        // accepts Tab.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(nextTabStop(Find<QWidget>("edtCMSun")), Find<QWidget>("edtCTMon"));
    EXPECT_EQ(nextTabStop(Find<QWidget>("edtCTMon")), Find<QWidget>("edtCMMon"));
    EXPECT_EQ(nextTabStop(Find<QWidget>("edtCMSat")), Find<QWidget>("edtTotT"));
    EXPECT_EQ(nextTabStop(Find<QWidget>("edtTotT")), Find<QWidget>("edtTotM"));
}

TEST_F(TStartupFixture, RecordTopSaveRoundTripsThroughTheServer) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("102")));
    // The server's own copy is read before and after the save with the same call, so the
    // comparison covers both sending and storing.
    const QStringList before = app::CallLines(QStringLiteral("KDTV1 ACDATA"),
                                              {Window->Run().PatientId, Window->Run().VisitDateTime});
    // An edited special instruction travels; untouched texts stay as they were.
    Find<QPlainTextEdit>("memSpecial")
        ->setPlainText(QStringLiteral("Speak slowly.\nUse the daughter's phone."));
    Window->AddTop();
    const QStringList after = app::CallLines(QStringLiteral("KDTV1 ACDATA"),
                                             {Window->Run().PatientId, Window->Run().VisitDateTime});
    ASSERT_EQ(after.size(), 6);
    // The line break in the edit travels as a caret, so the two lines of the instruction come back
    // as two pieces. The piece before the first caret is not part of the text and is skipped.
    EXPECT_EQ(after[0].section(u'^', 1), QStringLiteral("Speak slowly.^Use the daughter's phone."));
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    // Goal, indication, next draw, dates, agreement, complexity and the no-draw days come back.
    for (int piece : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 21})
        EXPECT_EQ(after[3].section(u'^', piece - 1, piece - 1), before[3].section(u'^', piece - 1, piece - 1))
            << piece;
    // The next draw keeps its day and its time of day.
    const QString drawBefore = before[3].section(u'^', 3, 3), drawAfter = after[3].section(u'^', 3, 3);
    // The list above counts pieces from 1, while section counts from 0. Section 3 is thus piece 4,
    // which that list leaves out and which is compared here.
    EXPECT_EQ(drawAfter, drawBefore);
    // The first piece and the rest are compared apart, so a failure tells which of them changed.
    EXPECT_EQ(after[5].section(u'^', 0, 0), before[5].section(u'^', 0, 0));
    EXPECT_EQ(after[5].section(u'^', 1), before[5].section(u'^', 1));
}

TEST_F(TStartupFixture, PercentInGoalSwitchAsksTheServerAndSpeaks) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    QStringList spoken;
    // The hooks are set after the start here, so the texts reach the list only if Speak is looked
    // up when the button is pressed.
    StartupHooks().ScreenReaderActive = [] { return true; };
    StartupHooks().Speak = [&spoken](const QString& text) { spoken.append(text); };
    auto* box = Find<QGroupBox>("gbxPercentGoal");
    auto* button = Find<QPushButton>("btnSwitch");
    ASSERT_TRUE(box && button);
    // Each press calls the server with the patient and the other flag; the box shows that
    // call's reply under the matching title and the screen reader hears the three texts.
    struct Step {
        const char* Flag;
        const char* Title;
    } steps[] = {{"", "Percent in Goal (ALL):"}, {"1", "Percent in Goal (stable):"}};
    for (const Step& step : steps) {
        spoken.clear();
        const int before = CallLogCount();
        button->click();
        ASSERT_EQ(CallLogCount(), before + 1) << step.Title;
        QStringList entry;
        // Log entries count from 0, so the newest one is at the count less one. The assertion
        // above makes sure that it belongs to this press.
        LoadCallLogEntry(entry, CallLogCount() - 1);
        EXPECT_EQ(entry.value(0), QStringLiteral("KDTV1 PCGOAL"));
        EXPECT_TRUE(entry.contains(QStringLiteral("literal\t100"))) << entry.join(u'|').toStdString();
        EXPECT_TRUE(entry.contains(QStringLiteral("literal\t") + QString::fromLatin1(step.Flag)))
            << entry.join(u'|').toStdString();
        // The reply is the line after the results heading, which the pattern must match as a whole
        // line. Without a heading indexOf gives -1 and the sum is 0, so the call's name is read;
        // it has no caret, and the next assertion stops the test.
        const QString reply =
            entry.value(entry.indexOf(QRegularExpression(QStringLiteral("Results -+"))) + 1);
        ASSERT_TRUE(reply.contains(u'^')) << entry.join(u'|').toStdString();
        EXPECT_EQ(box->title(), QString::fromLatin1(step.Title));
        auto* percent = Find<QLabel>("lblPercent");
        auto* count = Find<QLabel>("lblPercentCount");
        // A reply of 80^12 would give "80%" here and "of 12 INR values:" below.
        const QString percentText = reply.section(u'^', 0, 0) + u'%';
        const QString countText =
            QStringLiteral("of ") + reply.section(u'^', 1, 1) + QStringLiteral(" INR values:");
        EXPECT_EQ(percent->text(), percentText);
        EXPECT_EQ(count->text(), countText);
        // The spoken order is title, count, percent, although the reply carries the percent first.
        // The list was cleared before the press, so a text spoken twice would fail too.
        EXPECT_EQ(spoken, (QStringList{box->title(), count->text(), percent->text()}));
    }
}

TEST_F(TStartupFixture, PillStrengthCompletesItsItemsAndTakesAnotherTypedStrength) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    auto* strength = Find<TKDComboBox>("cboPS");
    ASSERT_NE(strength, nullptr);
    EXPECT_FALSE(strength->Text().isEmpty());
    // Typed text completes to an item; a strength outside the list may be typed (the dosing
    // grid decides on leaving whether it is one), at most 4 characters.
    strength->SetText(QString());
    ShowAndActivate();
    strength->EditBox()->setFocus();
    // One key is enough: the text becomes the whole item 7.5, not just the typed 7.
    QTest::keyClicks(strength->EditBox(), QStringLiteral("7"));
    EXPECT_EQ(strength->Text(), QStringLiteral("7.5"));
    // The completed text is selected so that the next keys replace it; otherwise the length limit
    // would leave little room for them.
    strength->EditBox()->selectAll();
    // Five keys are sent, but the limit is four characters: 12.5 fills the box and the x is
    // dropped.
    QTest::keyClicks(strength->EditBox(), QStringLiteral("12.5x"));
    EXPECT_EQ(strength->Text(), QStringLiteral("12.5"));
    EXPECT_EQ(strength->EditBox()->maxLength(), 4);
}
