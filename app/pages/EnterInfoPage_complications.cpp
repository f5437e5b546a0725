// The complications page: the boxes count into the complication code, the comment switch
// opens the comment, and the text the visit save and the note read.
#include "app/pages/EnterInfoControls.h"
#include "app/pages/EnterInfoPage.h"

#include "app/logic/visit/Complications.h"
#include "app/pages/PageKit.h"
#include "app/visit/PieceSafeInput.h"
#include "base/MessageBox.h"

#include <QGridLayout>

using visit::TComplicationBox;

// Wires the complications tab and turns it into text. Clicks on the eight boxes update one number,
// ComplicationCode, which the comment switch, the file button and the visit save read instead of
// the boxes themselves. The comment switch shows its memo only while that number is above 0.
// Cancel resets number, boxes and comment together, then goes to the entry-complete page as filing
// does. ComplicationsText works the other way round: it reads the boxes and memo as they stand, so
// code and boxes have to be changed in step.
void TEnterInfoPage::WireComplications() {
    TEnterInfoControls& u = *FUi;
    u.btnCCom =
        app::MakeButton(u.tsComplications, QStringLiteral("btnCCom"), QStringLiteral("&File on completion"));
    u.btnXComp = app::MakeButton(u.tsComplications, QStringLiteral("btnXComp"), QStringLiteral("&Cancel"));
    if (auto* grid = qobject_cast<QGridLayout*>(u.tsComplications->layout())) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(u.btnCCom);
        row->addWidget(u.btnXComp);
        grid->addLayout(row, grid->rowCount(), 0, 1, 2);
    }
    const std::pair<QCheckBox*, TComplicationBox> boxes[] = {
        {u.ckbMCDeath, TComplicationBox::Death},        {u.ckbMCR, TComplicationBox::CriticalArea},
        {u.ckbMCH, TComplicationBox::Hospitalization},  {u.ckbMChgb, TComplicationBox::HemoglobinDrop},
        {u.ckbMCtran, TComplicationBox::Transfusion},   {u.ckbMCother, TComplicationBox::OtherBleeding},
        {u.ckbMinorC, TComplicationBox::MinorBleeding}, {u.ckbTT, TComplicationBox::Thrombotic},
    };
    RefusePieceDelimiters(u.memMCother); // its lines become "C:" pieces
    for (const auto& [box, kind] : boxes) {
        connect(box, &QCheckBox::clicked, this, [this, box, kind](bool checked) {
            const visit::TComplicationClick click = visit::ComplicationClick(
                FUi->ComplicationCode, kind, checked, FUi->memMCother->toPlainText().isEmpty());
            // The new code has to be stored before the comment box is touched: setChecked runs the
            // toggled handler below at once, and that handler decides by ComplicationCode. An
            // empty CommentChecked leaves the comment box as it is.
            FUi->ComplicationCode = click.Code;
            if (click.CommentChecked)
                FUi->ckbCC->setChecked(*click.CommentChecked);
            Q_UNUSED(box);
        });
    }
    connect(u.ckbCC, &QCheckBox::toggled, this, [this](bool checked) {
        TEnterInfoControls& c = *FUi;
        if (!checked) {
            c.gbxCompComments->hide();
            return;
        }
        if (c.ComplicationCode > 0) {
            c.gbxCompComments->show();
            c.memMCother->setFocus();
            return;
        }
        ShowMessageBox(visit::kNoComplicationText, visit::kNoComplicationCaption, kMbWarning);
        // Unticking here re-enters this handler with false, which takes the first branch and hides
        // the comment group.
        c.ckbCC->setChecked(false);
    });
    connect(u.btnFileC, &QPushButton::clicked, this, &TEnterInfoPage::FileComplicationClicked);
    connect(u.btnCCom, &QPushButton::clicked, this, [this] {
        if (FUi->ComplicationCode > 0)
            ShowEntryComplete();
        else
            ShowMessageBox(QStringLiteral("Nothing to file."), QStringLiteral("No Changes"), kMbWarning);
    });
    connect(u.btnXComp, &QPushButton::clicked, this, [this] {
        TEnterInfoControls& c = *FUi;
        // The boxes update the code on clicked, which setChecked does not emit, so the code is
        // reset by hand. The comment box listens to toggled instead, so unticking it below does
        // hide its group.
        c.ComplicationCode = 0;
        for (QCheckBox* box :
             {c.ckbMCDeath, c.ckbMCR, c.ckbMCH, c.ckbMChgb, c.ckbMCtran, c.ckbMCother, c.ckbMinorC, c.ckbTT})
            box->setChecked(false);
        c.memMCother->clear();
        c.ckbCC->setChecked(false);
        ShowEntryComplete();
    });
}

QString TEnterInfoPage::ComplicationsText() const {
    const TEnterInfoControls& u = *FUi;
    visit::TComplicationSelection s;
    s.Death = u.ckbMCDeath->isChecked();
    s.CriticalArea = u.ckbMCR->isChecked();
    s.Hospitalization = u.ckbMCH->isChecked();
    s.HemoglobinDrop = u.ckbMChgb->isChecked();
    s.Transfusion = u.ckbMCtran->isChecked();
    s.OtherBleeding = u.ckbMCother->isChecked();
    s.MinorBleeding = u.ckbMinorC->isChecked();
    s.Thrombotic = u.ckbTT->isChecked();
    s.Comment = u.ckbCC->isChecked();
    const QString comment = u.memMCother->toPlainText();
    // Splitting an empty string would give a list with one empty line, so no comment is passed as
    // an empty list. The memo text goes along whether or not the comment box is ticked; Comment
    // carries that state separately.
    s.CommentLines = comment.isEmpty() ? QStringList() : comment.split(QLatin1Char('\n'));
    return visit::ComplicationsText(s);
}
