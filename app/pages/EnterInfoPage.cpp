/*
 * Builds the visit's data-entry page out of tabbed sub-pages and moves values between their fields
 * and the page's callers. The constructor has each builder store its widgets in one shared
 * TEnterInfoControls, puts the finished sub-pages into the tab widget, and then wires signals,
 * because wiring uses pointers the builders must have filled. Afterwards callers push values in
 * through the setters and read them back as the texts the fields show. Doses written by the
 * program go through the column writers, and the milligram column also passes the daily-maximum
 * check.
 */
#include "app/pages/EnterInfoPage.h"

#include "app/pages/EnterInfoControls.h"

#include "foundation/controls/KDComboBox.h"

#include "app/flowsheet/Prefill.h"
#include "app/pages/PageKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace app;

namespace {

// Sunday is index 0, the order every dose column uses. These texts are both the visible column
// headings and the endings of control names, such as edtCTSun, so rewording one also renames its
// controls.
const std::array<QString, 7> kDays = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                                      QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                                      QStringLiteral("Sat")};
// Same order as kDays, since one index reads both arrays. The full names go into the captions of
// the day fields, for example "Sunday tablets".
const std::array<QString, 7> kDayNames = {QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                                          QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                                          QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                          QStringLiteral("Saturday")};

// The page is created without a parent and its controls are made its children; the tab widget
// takes ownership when the constructor adds it. A caller that did not put it into a tab or another
// parent would leak the whole sub-page.
QWidget* BuildOutsideLab(TEnterInfoControls& p) {
    auto* page = Named(new QWidget, QStringLiteral("tsOLD"));
    p.edtNewInr = MakeEdit(page, QStringLiteral("edtNewInr"), QStringLiteral("INR"));
    p.edtNewHCT = MakeEdit(page, QStringLiteral("edtNewHCT"), QStringLiteral("HCT"));
    p.dtpINR = MakeDatePicker(page, QStringLiteral("dtpINR"), QStringLiteral("Draw Date"));
    p.edtLoc = MakeEdit(page, QStringLiteral("edtLoc"), QStringLiteral("Lab Location"), 30);
    p.edtLPhone = MakeEdit(page, QStringLiteral("edtLPhone"), QStringLiteral("Lab Phone"));
    p.edtLFax = MakeEdit(page, QStringLiteral("edtLFax"), QStringLiteral("Lab Fax"));
    p.btnINRClose = MakeButton(page, QStringLiteral("btnINRClose"), QStringLiteral("&OK"));
    p.btnCancel = MakeButton(page, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"));
    // The question and its two buttons are hidden one by one below. A widget hidden explicitly
    // stays hidden when its page is shown, so the question does not appear until something shows
    // it.
    p.lblHx = MakeLabel(page, QStringLiteral("lblHx"), QStringLiteral("Add as historical entry?"));
    p.btnYHx = MakeButton(page, QStringLiteral("btnYHx"), QStringLiteral("&Yes"));
    p.btnNHx = MakeButton(page, QStringLiteral("btnNHx"), QStringLiteral("&No"));
    for (QWidget* w :
         {static_cast<QWidget*>(p.lblHx), static_cast<QWidget*>(p.btnYHx), static_cast<QWidget*>(p.btnNHx)})
        w->hide();

    // Fee-basis fields are kept for the record but not shown.
    p.gbxFeeBasis = MakeGroup(page, QStringLiteral("gbxFeeBasis"), QStringLiteral("Fee Basis:"));
    // The three radio buttons share the group box as parent, which makes them exclusive in Qt:
    // checking one unchecks the other two. ShowFeeBasis relies on this and checks a single button
    // without clearing the rest.
    p.rbFeeNo = MakeRadio(p.gbxFeeBasis, QStringLiteral("rbFeeNo"), QStringLiteral("No"));
    p.rbFeePrimary = MakeRadio(p.gbxFeeBasis, QStringLiteral("rbFeePrimary"), QStringLiteral("Primary"));
    p.rbFeeSecondary =
        MakeRadio(p.gbxFeeBasis, QStringLiteral("rbFeeSecondary"), QStringLiteral("Secondary"));
    p.dtpFeeExpires =
        MakeDatePicker(p.gbxFeeBasis, QStringLiteral("dtpFeeExpires"), QStringLiteral("Fee basis expires"));
    p.dtpStandingOrder = MakeDatePicker(p.gbxFeeBasis, QStringLiteral("dtpStandingOrder"),
                                        QStringLiteral("Standing order expires on:"));
    auto* fee = new QHBoxLayout(p.gbxFeeBasis);
    // The casts give the braced list a single element type. Without them the radio buttons and
    // date pickers are different pointer types and the loop does not compile.
    for (QWidget* w : {static_cast<QWidget*>(p.rbFeeNo), static_cast<QWidget*>(p.rbFeePrimary),
                       static_cast<QWidget*>(p.rbFeeSecondary), static_cast<QWidget*>(p.dtpFeeExpires),
                       static_cast<QWidget*>(p.dtpStandingOrder)})
        fee->addWidget(w);
    // One choice is checked from the start, so the group has an answer even if ShowFeeBasis is
    // never called.
    p.rbFeeNo->setChecked(true);
    // Hiding the group hides all its children at once, yet they can still be written and read. The
    // layout gives a hidden group no space.
    p.gbxFeeBasis->hide();

    auto* grid = new QGridLayout(page);
    int row = 0;
    // Puts a caption and its field into the same grid row and then moves on. The row counter is
    // captured by reference and raised in the second call, so both widgets must be added in this
    // order.
    auto addRow = [&](const QString& name, const QString& caption, QWidget* field) {
        grid->addWidget(MakeLabel(page, name, caption), row, 0, Qt::AlignRight);
        grid->addWidget(field, row++, 1);
    };
    addRow(QStringLiteral("lblNewInr"), QStringLiteral("INR:"), p.edtNewInr);
    addRow(QStringLiteral("lblNewHCT"), QStringLiteral("HCT:"), p.edtNewHCT);
    addRow(QStringLiteral("lblINRDate"), QStringLiteral("Draw Date:"), p.dtpINR);
    addRow(QStringLiteral("lblLoc"), QStringLiteral("Location:"), p.edtLoc);
    addRow(QStringLiteral("lblLPhone"), QStringLiteral("Phone:"), p.edtLPhone);
    addRow(QStringLiteral("lblLFax"), QStringLiteral("Fax:"), p.edtLFax);
    // Created without a parent because adding it to the grid below hands it over. The buttons
    // already belong to the page.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(p.btnINRClose);
    buttons->addWidget(p.btnCancel);
    buttons->addSpacing(16);
    buttons->addWidget(p.lblHx);
    buttons->addWidget(p.btnYHx);
    buttons->addWidget(p.btnNHx);
    buttons->addStretch();
    // After the six field rows 0 to 5 the counter stands at 6: the buttons take row 6, the fee
    // group row 7, and the stretch falls on the empty row 8. A new row added above moves all of
    // these along by itself.
    grid->addLayout(buttons, row++, 0, 1, 2);
    grid->addWidget(p.gbxFeeBasis, row++, 0, 1, 2);
    // The empty last row and the empty third column take up the spare space, so the fields stay
    // together at the top left when the window grows.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

// Lays the week out as a grid: row 0 holds headings, row 1 tablets, row 2 milligrams and row 3 the
// strength and buttons. Column 0 holds row captions, columns 1 to 7 the days, 8 the totals, 9 the
// units, and 10 is an empty stretch. Another column in between means moving the fixed numbers 8, 9
// and 10 and the span of the bottom row.
QGroupBox* BuildDosing(TEnterInfoControls& p, QWidget* parent) {
    p.gbxDailyDosing =
        MakeGroup(parent, QStringLiteral("gbxDailyDosing"), QStringLiteral("Current Daily Dosing"));
    auto* grid = new QGridLayout(p.gbxDailyDosing);
    grid->addWidget(MakeLabel(p.gbxDailyDosing, QStringLiteral("lblTabs"), QStringLiteral("Tablets")), 1, 0);
    grid->addWidget(MakeLabel(p.gbxDailyDosing, QStringLiteral("lblMgs"), QStringLiteral("mg")), 2, 0);
    for (int day = 0; day < 7; ++day) {
        // A day's column is its index plus one, because column 0 holds the captions: Wednesday is
        // index 3 and stands in column 4. The same index selects its tablet and milligram fields
        // in the two arrays.
        grid->addWidget(MakeLabel(p.gbxDailyDosing, u"lblDay" + kDays[day], kDays[day]), 0, day + 1,
                        Qt::AlignCenter);
        p.edtCT[day] = MakeEdit(p.gbxDailyDosing, u"edtCT" + kDays[day], kDayNames[day] + u" tablets");
        p.edtCM[day] = MakeEdit(p.gbxDailyDosing, u"edtCM" + kDays[day], kDayNames[day] + u" milligrams");
        for (QLineEdit* edit : {p.edtCT[day], p.edtCM[day]}) {
            edit->setFixedWidth(48);
            edit->setAlignment(Qt::AlignRight);
        }
        grid->addWidget(p.edtCT[day], 1, day + 1);
        grid->addWidget(p.edtCM[day], 2, day + 1);
    }
    grid->addWidget(MakeLabel(p.gbxDailyDosing, QStringLiteral("lblTotal"), QStringLiteral("Total")), 0, 8,
                    Qt::AlignCenter);
    p.edtTotT = MakeEdit(p.gbxDailyDosing, QStringLiteral("edtTotT"), QStringLiteral("Weekly tablet total"));
    p.edtTotM =
        MakeEdit(p.gbxDailyDosing, QStringLiteral("edtTotM"), QStringLiteral("Weekly milligram total"));
    for (QLineEdit* edit : {p.edtTotT, p.edtTotM}) {
        // Read-only stops typing but not setText, so the program can still write the sums.
        edit->setReadOnly(true);
        edit->setFixedWidth(56);
        edit->setAlignment(Qt::AlignRight);
    }
    grid->addWidget(p.edtTotT, 1, 8);
    grid->addWidget(p.edtTotM, 2, 8);
    // Each row ends in its unit, so no number of the grid stands without one.
    p.lblUnits = {MakeLabel(p.gbxDailyDosing, QStringLiteral("lblTabsUnit"), QStringLiteral("tab")),
                  MakeLabel(p.gbxDailyDosing, QStringLiteral("lblMgsUnit"), QStringLiteral("mg"))};
    grid->addWidget(p.lblUnits[0], 1, 9);
    grid->addWidget(p.lblUnits[1], 2, 9);

    p.lblPS = MakeLabel(p.gbxDailyDosing, QStringLiteral("lblPS"), QStringLiteral("Pill Strength (mg):"));
    // A drop-down of the usual strengths; another strength may be typed (4 characters at most).
    p.cboPS = Named(new TKDComboBox(p.gbxDailyDosing), QStringLiteral("cboPS"));
    p.cboPS->SetStyle(TKDComboStyle::orcsDropDown);
    p.cboPS->SetListItemsOnly(false); // a strength outside the list may be typed
    // "12.5" just fits the limit, while "12.25" cannot be typed in full. A longer strength added
    // to the list would have to be weighed against this limit.
    p.cboPS->SetMaxLength(4);
    p.cboPS->SetItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2.5"), QStringLiteral("3"),
                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7.5"),
                       QStringLiteral("10")});
    // No strength is chosen to begin with. Index 0 would preselect 1 mg, which could pass for a
    // strength somebody had picked.
    p.cboPS->SetItemIndex(-1);
    p.cboPS->SetCaption(QStringLiteral("Pill Strength (mg)"));
    p.cboPS->setFixedWidth(72);
    p.ckbTWD =
        MakeCheck(p.gbxDailyDosing, QStringLiteral("ckbTWD"), QStringLiteral("Record total weekly dose"));
    // Recording the total is the default; EnterNewPatientMode switches it off.
    p.ckbTWD->setChecked(true);
    p.lblAMMeds = MakeLabel(p.gbxDailyDosing, QStringLiteral("lblAMMeds"), QStringLiteral("Takes AM meds"));
    p.lblAMMeds->hide();
    // This caption doubles as state: DailyDosingChangeOpen takes the change to be open when the
    // button reads "&OK". The starting text therefore means that no change is open, and the Cancel
    // button beside it starts hidden to match.
    p.btnDD = MakeButton(p.gbxDailyDosing, QStringLiteral("btnDD"), QStringLiteral("Change &daily dosing"));
    p.btnCanDose = MakeButton(p.gbxDailyDosing, QStringLiteral("btnCanDose"), QStringLiteral("&Cancel"));
    p.btnCanDose->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(p.lblPS);
    bottom->addWidget(p.cboPS);
    bottom->addSpacing(12);
    bottom->addWidget(p.ckbTWD);
    bottom->addWidget(p.lblAMMeds);
    bottom->addStretch();
    bottom->addWidget(p.btnDD);
    bottom->addWidget(p.btnCanDose);
    // Spans columns 0 to 10, including the stretch column, so the buttons can sit at the far right
    // without widening the day columns.
    grid->addLayout(bottom, 3, 0, 1, 11);
    // The day fields stay together next to their row captions.
    grid->setColumnStretch(10, 1);
    return p.gbxDailyDosing;
}

// Stacks heading, summary, dosing grid and comment panel from top to bottom. The dosing group is
// built from here, so its pointers in the shared struct are filled only once this function has
// run.
QWidget* BuildNewEntry(TEnterInfoControls& p) {
    auto* page = Named(new QWidget, QStringLiteral("tsNewFSEntry"));
    p.lblNewHead = MakeLabel(page, QStringLiteral("lblNewHead"), QStringLiteral("New Flow Sheet Entry:"));
    // Works on a copy of the label's own font, so family and size stay as they are and only the
    // weight changes.
    QFont bold = p.lblNewHead->font();
    bold.setBold(true);
    p.lblNewHead->setFont(bold);
    // The four value labels start without text; ShowEntrySummary fills them.
    p.lblNEInr = MakeLabel(page, QStringLiteral("lblNEInr"));
    p.lblNEInrDate = MakeLabel(page, QStringLiteral("lblNEInrDate"));
    p.lblNENoteDate = MakeLabel(page, QStringLiteral("lblNENoteDate"));
    p.lblNETWD = MakeLabel(page, QStringLiteral("lblNETWD"));
    auto* summary = new QGridLayout;
    summary->addWidget(MakeLabel(page, QStringLiteral("lblNEInrCap"), QStringLiteral("INR:")), 0, 0,
                       Qt::AlignRight);
    summary->addWidget(p.lblNEInr, 0, 1);
    summary->addWidget(MakeLabel(page, QStringLiteral("lblNEInrDateCap"), QStringLiteral("INR Date:")), 0, 2,
                       Qt::AlignRight);
    summary->addWidget(p.lblNEInrDate, 0, 3);
    summary->addWidget(MakeLabel(page, QStringLiteral("lblNENoteDateCap"), QStringLiteral("Note Date:")), 1,
                       0, Qt::AlignRight);
    summary->addWidget(p.lblNENoteDate, 1, 1);
    summary->addWidget(MakeLabel(page, QStringLiteral("lblNETWDCap"), QStringLiteral("TWD:")), 1, 2,
                       Qt::AlignRight);
    summary->addWidget(p.lblNETWD, 1, 3);
    summary->setColumnStretch(4, 1);

    p.pnlNewCom = Named(new QFrame(page), QStringLiteral("pnlNewCom"));
    p.pnlNewCom->setFrameShape(QFrame::StyledPanel);
    p.edtPtNote = MakeEdit(p.pnlNewCom, QStringLiteral("edtPtNote"), QStringLiteral("Pt Notice"));
    p.memNCom = MakeMemo(p.pnlNewCom, QStringLiteral("memNCom"), QStringLiteral("Comments"));
    p.btnNEntry = MakeButton(p.pnlNewCom, QStringLiteral("btnNEntry"), QStringLiteral("&Update"));
    // Stays hidden until ShowEntryInProgress shows it for an entry that is being resumed. While
    // hidden it takes no room in the button row.
    p.btnNEntry->hide();
    p.btnClose = MakeButton(p.pnlNewCom, QStringLiteral("btnClose"), QStringLiteral("&OK"));
    p.btnCanEnt = MakeButton(p.pnlNewCom, QStringLiteral("btnCanEnt"), QStringLiteral("&Cancel"));
    p.btnNoINR = MakeButton(p.pnlNewCom, QStringLiteral("btnNoINR"), QStringLiteral("C&lear INR"));
    p.btnMissedAppt = MakeButton(p.pnlNewCom, QStringLiteral("btnMissedAppt"), QStringLiteral("Missed Appt"));
    auto* entry = new QGridLayout(p.pnlNewCom);
    entry->addWidget(MakeLabel(p.pnlNewCom, QStringLiteral("lblPtNote"), QStringLiteral("Pt Notice:")), 0, 0);
    entry->addWidget(p.edtPtNote, 0, 1);
    entry->addWidget(MakeLabel(p.pnlNewCom, QStringLiteral("lblNCom"), QStringLiteral("Comments:")), 1, 0,
                     Qt::AlignTop);
    entry->addWidget(p.memNCom, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {p.btnNEntry, p.btnClose, p.btnCanEnt, p.btnNoINR, p.btnMissedAppt})
        buttons->addWidget(b);
    buttons->addStretch();
    entry->addLayout(buttons, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(p.lblNewHead);
    layout->addLayout(summary);
    layout->addWidget(BuildDosing(p, page));
    // The stretch factor gives spare height to the comment panel, while the parts above it keep
    // their natural height.
    layout->addWidget(p.pnlNewCom, 1);
    return page;
}

// Unlike the fee-basis choices, these are check boxes, so several can be checked together. The
// boxes in the group are children of it, while minor bleeding, thrombotic event and comment belong
// directly to the page.
QWidget* BuildComplications(TEnterInfoControls& p) {
    auto* page = Named(new QWidget, QStringLiteral("tsComplications"));
    auto* major = MakeGroup(page, QStringLiteral("gbxMajorBleed"), QStringLiteral("Major Bleeding:"));
    p.ckbMCDeath = MakeCheck(major, QStringLiteral("ckbMCDeath"), QStringLiteral("Death"));
    p.ckbMCR =
        MakeCheck(major, QStringLiteral("ckbMCR"), QStringLiteral("Bleed into critical area or organ"));
    p.ckbMCH = MakeCheck(major, QStringLiteral("ckbMCH"), QStringLiteral("Resulting in hospitalization"));
    p.ckbMChgb =
        MakeCheck(major, QStringLiteral("ckbMChgb"), QStringLiteral("Drop in hemoglobin of 2gm/dl or more"));
    p.ckbMCtran = MakeCheck(major, QStringLiteral("ckbMCtran"),
                            QStringLiteral("Requiring transfusion of 2 or more units"));
    p.ckbMCother = MakeCheck(major, QStringLiteral("ckbMCother"), QStringLiteral("Other (add comment)"));
    auto* majorLayout = new QVBoxLayout(major);
    for (QCheckBox* box : {p.ckbMCDeath, p.ckbMCR, p.ckbMCH, p.ckbMChgb, p.ckbMCtran, p.ckbMCother})
        majorLayout->addWidget(box);
    p.ckbMinorC = MakeCheck(page, QStringLiteral("ckbMinorC"), QStringLiteral("Minor bleeding"));
    p.ckbTT = MakeCheck(page, QStringLiteral("ckbTT"), QStringLiteral("Thrombotic event: EXPLAIN"));
    p.ckbCC = MakeCheck(page, QStringLiteral("ckbCC"), QStringLiteral("Complication Comment:"));
    p.gbxCompComments = MakeGroup(page, QStringLiteral("gbxCompComments"), QStringLiteral("Comments:"));
    p.memMCother =
        MakeMemo(p.gbxCompComments, QStringLiteral("memMCother"), QStringLiteral("Complication comment"));
    (new QVBoxLayout(p.gbxCompComments))->addWidget(p.memMCother);
    // With the group hidden, row 4 of the grid collapses and the date row moves up directly under
    // the check box.
    p.gbxCompComments->hide();
    p.dtpComp = MakeDatePicker(page, QStringLiteral("dtpComp"), QStringLiteral("Date of complication"));
    p.btnFileC = MakeButton(page, QStringLiteral("btnFileC"), QStringLiteral("File complication and &EXIT"));
    auto* art = MakeLabel(
        page, QStringLiteral("lblART"),
        QStringLiteral("Reminder: Enter any and all observed adverse events into the Adverse Reaction "
                       "Tracking (ART) package using Nuvrel."));
    // Without wrapping, the label would need the width of the whole sentence and would force that
    // minimum width on the page.
    art->setWordWrap(true);
    auto* hint = MakeLabel(
        page, QStringLiteral("lblRecurrence"),
        QStringLiteral("Any recurrence of thrombotic event (DVT, PE, TIA, CVA, arterial thrombus)"));

    auto* layout = new QGridLayout(page);
    // The major group spans rows 0 to 2 in column 0, level with the three items that stand in
    // column 1 beside it.
    layout->addWidget(major, 0, 0, 3, 1);
    layout->addWidget(p.ckbMinorC, 0, 1);
    layout->addWidget(p.ckbTT, 1, 1);
    layout->addWidget(hint, 2, 1);
    layout->addWidget(p.ckbCC, 3, 0);
    layout->addWidget(p.gbxCompComments, 4, 0, 1, 2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(MakeLabel(page, QStringLiteral("lblComp"), QStringLiteral("Date of complication:")));
    dateRow->addWidget(p.dtpComp);
    dateRow->addStretch();
    dateRow->addWidget(p.btnFileC);
    layout->addLayout(dateRow, 5, 0, 1, 2);
    layout->addWidget(art, 6, 0, 1, 2);
    layout->setRowStretch(7, 1);
    return page;
}

} // namespace

// The order matters: the controls struct exists first, the builders fill it, the pages become
// tabs, and the wiring comes last. Calling a wiring function before its builder would work on null
// pointers.
TEnterInfoPage::TEnterInfoPage(QWidget* parent)
    : QWidget(parent), FUi(std::make_unique<TEnterInfoControls>()) {
    TEnterInfoControls& u = *FUi;
    setObjectName(QStringLiteral("tsInfo"));
    u.pcInfo = Named(new QTabWidget(this), QStringLiteral("pcInfo"));
    u.tsOLD = BuildOutsideLab(u);
    u.tsNewFSEntry = BuildNewEntry(u);
    u.tsComplications = BuildComplications(u);
    u.tsHidden = Named(new QWidget, QStringLiteral("tsHidden"));
    u.lblHiddenDone =
        MakeLabel(u.tsHidden, QStringLiteral("lblHiddenDone"),
                  QStringLiteral("Flow sheet entry accepted. Go to the Exit tab to finish the visit."));
    (new QVBoxLayout(u.tsHidden))->addWidget(u.lblHiddenDone, 0, Qt::AlignCenter);

    // Adding a page as a tab makes the tab widget its owner, which ends the parentless state the
    // builders left it in.
    u.pcInfo->addTab(u.tsOLD, QStringLiteral("Enter Outside Lab Data"));
    u.pcInfo->addTab(u.tsNewFSEntry, QStringLiteral("New Flow Sheet Entry"));
    u.pcInfo->addTab(u.tsComplications, QStringLiteral("Complications"));
    u.pcInfo->addTab(u.tsHidden, QString());
    // The tab needs an index before it can be hidden, so this follows addTab. Looking the index up
    // by page keeps it right if tabs are added or reordered.
    u.pcInfo->setTabVisible(u.pcInfo->indexOf(u.tsHidden), false);
    (new QVBoxLayout(this))->addWidget(u.pcInfo);

    // The click is passed straight on as the page's own signal, so listeners need not know the
    // button. A click made by the program counts the same as one by the user.
    connect(u.btnNEntry, &QPushButton::clicked, this, &TEnterInfoPage::UpdateRequested);
    WireDosing();
    WireOutsideLab();
    WireComplications();
    // tabBarClicked reports clicks on the tab bar, not changes of page, so SelectSubPage can
    // switch tabs without raising NewEntryPicked; currentChanged would raise it then too. A click
    // beside the tabs gives index -1, for which widget() returns null and nothing is emitted.
    connect(u.pcInfo, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (FUi->pcInfo->widget(index) == FUi->tsNewFSEntry)
            emit NewEntryPicked();
    });
}

// Defined here and not in the header because the unique_ptr needs the complete TEnterInfoControls
// to delete it. That frees the struct and not the widgets it points to, which belong to their Qt
// parents.
TEnterInfoPage::~TEnterInfoPage() = default;

// Any value other than OutsideLab and NewEntry leads to the complications, so a new enumerator
// needs its own branch here. The confirmation page cannot be selected through this method.
void TEnterInfoPage::SelectSubPage(TInfoSubPage page) {
    FUi->pcInfo->setCurrentWidget(page == TInfoSubPage::OutsideLab ? FUi->tsOLD
                                  : page == TInfoSubPage::NewEntry ? FUi->tsNewFSEntry
                                                                   : FUi->tsComplications);
}

void TEnterInfoPage::SelectSubPageForLabLocation() {
    const QString location = FUi->edtLoc->text();
    // The comparison is exact and case-sensitive: an empty field or "KWMC" opens the new entry,
    // while "kwmc" or "KWMC " with a trailing space counts as another laboratory.
    SelectSubPage(!location.isEmpty() && location != u"KWMC" ? TInfoSubPage::OutsideLab
                                                             : TInfoSubPage::NewEntry);
}

void TEnterInfoPage::SetDrawDate(const QDate& date) {
    FUi->dtpINR->setDate(date);
}

void TEnterInfoPage::SetComplicationDate(const QDate& date) {
    FUi->dtpComp->setDate(date);
}

void TEnterInfoPage::ShowFeeBasis(int kind, const QDate& feeExpires, const QDate& standingOrderExpires) {
    (kind == 1 ? FUi->rbFeePrimary : kind == 2 ? FUi->rbFeeSecondary : FUi->rbFeeNo)->setChecked(true);
    // A date picker always holds some date, so after an invalid argument the one it shows is
    // simply what was there before, not a sign that an expiry date is known.
    if (feeExpires.isValid())
        FUi->dtpFeeExpires->setDate(feeExpires);
    if (standingOrderExpires.isValid())
        FUi->dtpStandingOrder->setDate(standingOrderExpires);
}

void TEnterInfoPage::ShowOutsideLab(const QString& location, const std::optional<QString>& phone,
                                    const std::optional<QString>& fax) {
    // Unset and empty differ: an unset value keeps the old phone number, while a value holding an
    // empty string clears it. The location has no such choice and is overwritten on every call.
    if (phone)
        FUi->edtLPhone->setText(*phone);
    if (fax)
        FUi->edtLFax->setText(*fax);
    FUi->edtLoc->setText(location);
}

// Tablets go first, so both columns already show the new doses when the milligram step raises its
// warning.
void TEnterInfoPage::SetDoses(const TDoseColumn& tablets, const TDoseColumn& milligrams) {
    SetTablets(tablets);
    SetMilligrams(milligrams);
}

void TEnterInfoPage::SetTablets(const TDoseColumn& tablets) {
    WriteTablets(tablets);
}

// WriteMilligrams returns the fields whose text changed, and only those are checked against the
// daily maximum. Writing the same doses again therefore gives the check no fields.
void TEnterInfoPage::SetMilligrams(const TDoseColumn& milligrams) {
    WarnDailyMaximum(WriteMilligrams(milligrams));
}

// Returns the texts as they stand in the fields, Sunday first, without converting them to numbers;
// an empty field gives an empty string. Callers have to deal with text that is not a number.
TDayTexts TEnterInfoPage::Tablets() const {
    TDayTexts days;
    for (int day = 0; day < DaysInWeek; ++day)
        days[day] = FUi->edtCT[day]->text();
    return days;
}

TDayTexts TEnterInfoPage::Milligrams() const {
    TDayTexts days;
    for (int day = 0; day < DaysInWeek; ++day)
        days[day] = FUi->edtCM[day]->text();
    return days;
}

QString TEnterInfoPage::TotalMilligrams() const {
    return FUi->edtTotM->text();
}

QString TEnterInfoPage::TotalTablets() const {
    return FUi->edtTotT->text();
}

QString TEnterInfoPage::PillStrengthText() const {
    return FUi->cboPS->Text();
}

void TEnterInfoPage::SetDosingCaption(const QString& caption) {
    FUi->gbxDailyDosing->setTitle(caption);
}

void TEnterInfoPage::ShowMorningMeds(bool morning) {
    FUi->lblAMMeds->setVisible(morning);
}

bool TEnterInfoPage::DailyDosingChangeOpen() const {
    // The button's caption is the one record of the state read here. Changing "&OK", even just its
    // mnemonic, where the button is switched would make an open change look closed.
    return FUi->btnDD->text() == QStringLiteral("&OK");
}

// Puts a temporarily saved entry back on the page. Comments and notice are always replaced, while
// the laboratory fields and the outside INR each depend on their own flag, so either can return
// without the other.
void TEnterInfoPage::ShowEntryInProgress(const TEntryInProgress& entry) {
    TEnterInfoControls& u = *FUi;
    u.pnlNewCom->show();
    u.btnNEntry->show();
    u.lblNewHead->setText(QString::fromUtf16(kEntryInProgressHeading));
    // Each saved line becomes one line of the box, and an empty list empties it.
    u.memNCom->setPlainText(entry.CommentLines.join(u'\n'));
    if (entry.RestoreOutsideLab) {
        u.edtLoc->setText(entry.LabLocation);
        u.edtLPhone->setText(entry.LabPhone);
        u.edtLFax->setText(entry.LabFax);
    }
    // The INR text is restored even when its date is invalid; the picker then keeps the date it
    // already had.
    if (entry.RestoreOutsideInr) {
        u.edtNewInr->setText(entry.OutsideInr);
        if (entry.OutsideInrDate.isValid())
            u.dtpINR->setDate(entry.OutsideInrDate);
    }
    u.edtPtNote->setText(entry.PatientNotice);
}

void TEnterInfoPage::ShowEntrySummary(const QString& inr, const QString& inrDate, const QString& noteDate) {
    FUi->lblNEInr->setText(inr);
    FUi->lblNEInrDate->setText(FourDigitYearDate(inrDate));
    FUi->lblNENoteDate->setText(FourDigitYearDate(noteDate));
    // Copies the weekly total as it stands at this moment; nothing here keeps the label in step
    // with the grid. Set the doses and their total before calling this, and call it again after a
    // change that should appear in the summary.
    FUi->lblNETWD->setText(FUi->edtTotM->text());
}

void TEnterInfoPage::EnterNewPatientMode() {
    FUi->pnlNewCom->show();
    MarkRequired(FUi->cboPS, FUi->lblPS);
    FUi->btnFileC->setEnabled(false);
    // Undoes the checked default that BuildDosing gave the box.
    FUi->ckbTWD->setChecked(false);
}

void TEnterInfoPage::MakeStaticTextsReachable() {
    TEnterInfoControls& u = *FUi;
    // Labels take no focus by default, so Tab would pass over them. TabFocus lets the keyboard
    // reach them without a mouse click moving the focus there; for the two totals it also replaces
    // the line edit's usual focus on click.
    for (QWidget* w : {static_cast<QWidget*>(u.lblNEInr), static_cast<QWidget*>(u.lblNEInrDate),
                       static_cast<QWidget*>(u.lblNENoteDate), static_cast<QWidget*>(u.lblNETWD),
                       static_cast<QWidget*>(u.edtTotT), static_cast<QWidget*>(u.edtTotM)})
        w->setFocusPolicy(Qt::TabFocus);
    // The chain holds 15 fields: Sunday's milligrams, two fields for each of the other six days,
    // and the two totals. Sunday's tablet field is not in the list, so its place in the Tab order
    // is not set here.
    QList<QWidget*> order = {u.edtCM[0]};
    for (int day = 1; day < DaysInWeek; ++day)
        order << u.edtCT[day] << u.edtCM[day];
    order << u.edtTotT << u.edtTotM;
    // Each call places the second widget directly behind the first, so the pairs must run from
    // front to back for the chain to hold together. The 15 fields give 14 pairs, and the bound i +
    // 1 keeps the last access inside the list.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}
