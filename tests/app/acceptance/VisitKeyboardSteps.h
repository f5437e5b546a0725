#pragma once
// The steps of the hold visit the acceptance cases type alike, against the in-process server and
// against the server program: the new weekly schedule at 5 mg in the dose grid, the visit's
// comment, the next draw four weeks on with an office visit and a "Meds Changed" letter holding
// two days; then what that letter and the next start show. Each fixture keeps its own way of
// reaching a control: `Fixture` gives Find, Enter (true once the control has the focus), Type,
// Press and Window.
#include "app/TfrmTavrel.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/letters/LetterDates.h"
#include "app/logic/letters/NextAppointmentText.h"
#include "app/pages/ExitPage.h"
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace acceptance {

using namespace Qt::StringLiterals;

inline const QString kHoldVisitComment = u"INR above goal; hold two days, then new schedule."_s;

template <typename Fixture> class TVisitKeyboardSteps : public Fixture {
protected:
    // On the "New Flow Sheet Entry" page with the strength at 5 mg: a tablet and a half on
    // Sunday, half a tablet on Saturday, typed into the dose grid between two presses of btnDD.
    void TypeHoldSchedule() {
        this->Press("btnDD");
        const char* days[] = {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed",
                              "edtCTThu", "edtCTFri", "edtCTSat"};
        const QString tablets[] = {u"1.5"_s, u"1"_s, u"1"_s, u"2"_s, u"1"_s, u"1"_s, u"0.5"_s};
        for (int d = 0; d < 7; ++d)
            this->Type(days[d], tablets[d]);
        this->Press("btnDD");
        ASSERT_EQ(this->template Find<QLineEdit>("edtCMSun")->text(), u"7.5"_s);
        ASSERT_EQ(this->template Find<QLineEdit>("edtCMSat")->text(), u"2.5"_s);
    }

    // The visit's comment typed into memNCom on the same page.
    void TypeHoldComment() {
        auto* comments = this->template Find<QPlainTextEdit>("memNCom");
        ASSERT_TRUE(this->Enter(comments));
        QTest::keyClicks(comments, kHoldVisitComment);
    }

    // On the Exit page: the next draw four weeks after the last INR (kept in NextDraw), an
    // office visit, then the "Meds Changed" letter holding two days, up to its "&Preview/Print".
    void ChooseNextDrawAndHoldLetter() {
        this->Press("btnPlus28");
        NextDraw = this->Window->ExitPage()->NextDrawDate();
        ASSERT_GT(NextDraw, Today());
        this->Press("rbSoffice");
        this->Press("btnCV");
        this->Press("rbMC");
        this->Press("ckbHold");
        this->Type("edtHDays", u"2"_s);
        this->Press("btnCVL");
        ASSERT_EQ(this->template Find<QPushButton>("btnCVL")->text(), u"&Preview/Print"_s);
    }

    // The letter's text (simplified) holds the hold sentence, the table with its halves and its
    // doses, the next appointment and the clinic's address.
    void ExpectHoldLetter(const QString& text) const {
        EXPECT_TRUE(
            text.contains(u"Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on "_s +
                          letters::LongDateText(Today())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"Tablets 1½ 1 1 2 1 1 ½"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"mg 7.5 5 5 10 5 5 2.5"_s)) << text.toStdString();
        std::optional<QTime> time;
        if (this->Window->ExitPage()->DrawTimeShown())
            time = this->Window->ExitPage()->DrawTime();
        const QString appointment =
            letters::NextAppointmentText(NextDraw, time, this->Window->Site().DrawTimeMode).simplified();
        EXPECT_TRUE(text.contains(appointment)) << appointment.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(u"1200 Clinic Drive"_s)) << text.toStdString();
    }

    // At the next start the visit's entry is the last of the flowsheet, with its schedule and
    // its comment.
    void ExpectHoldEntryLast() const {
        const TFlowsheetEntry& last = this->Window->Flowsheet()->Record().Entries.last();
        EXPECT_EQ(last.Schedule(), u"7.5|5|5|10|5|5|2.5"_s);
        ASSERT_TRUE(last.Comments.has_value());
        EXPECT_EQ(last.Comments->value(0), kHoldVisitComment);
    }

    QDate NextDraw;
};

} // namespace acceptance
