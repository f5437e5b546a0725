// The entry-edit controller without a window: a correction of a past entry of demo patient 100
// sent over the test's own connection, with the edit box's values built here.
#include "app/controllers/TEntryEditController.h"

#include "ServerCallsFixture.h"
#include "gui/GuiHarness.h"
#include "server/store/Database.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Saves one correction through the controller's Save and checks it from three sides: the result
// handed back, the calls that went out and the row in the database. SetUp signs on and picks an
// entry, Correction builds the input for it, and Calls supplies the callback that sends it as a
// KDTV1 LOG list call. The confirmation is answered by scripted boxes, which must be queued before
// Save runs.
class EntryEditControllerTest : public TServerCallsFixture {
protected:
    void SetUp() override {
        TServerCallsFixture::SetUp();
        EntryId = Server.Db().QueryText("SELECT MAX(id) FROM flowsheet_entries WHERE patient_id = 100");
        ASSERT_FALSE(EntryId.empty());
    }

    TEntryEditCalls Calls() {
        return {[this](const QList<QPair<QString, QString>>& items, const QString& flag) {
            // Recorded before the call because CallWithList throws on a refusal; recorded
            // afterwards, the refused attempt would be missing from Sent.
            Sent << qMakePair(items, flag);
            CallWithList(u"KDTV1 LOG"_s, items, {flag});
        }};
    }

    TEntryEditInput Correction() const {
        TEntryEditInput in;
        in.Edit.Box = {QDate(2026, 12, 21), u"2.8"_s, u"Call at noon"_s, u"35"_s, {u"Value corrected."_s}};
        in.Edit.EntryId = QString::fromStdString(EntryId);
        in.PatientId = u"100"_s;
        in.UserId = u"10"_s;
        in.UserCommentName = u"PAULA PROVIDER"_s;
        return in;
    }

    std::string Inr() {
        return Server.Db().QueryText("SELECT inr_value FROM flowsheet_entries WHERE id = ?", EntryId);
    }

    std::string EntryId;
    QList<QPair<QList<QPair<QString, QString>>, QString>> Sent;
    // Save gets this fixed moment instead of the clock's, so a run gives the same result on any
    // day.
    const QDateTime Now{QDate(2027, 1, 4), QTime(10, 30)};
};

TEST_F(EntryEditControllerTest, ANoSendsNothing) {
    const TEntryEditController controller(Calls());
    TScriptedMessageBoxes boxes;
    boxes.Expect(u"Apply Changes"_s, mbNo);
    EXPECT_EQ(controller.Save(Correction(), Now).Outcome, TEntryEditResult::TOutcome::Declined);
    EXPECT_TRUE(Sent.isEmpty());
}

TEST_F(EntryEditControllerTest, ARefusedCorrectionChangesNothingAndTheRetrySendsTheSameOne) {
    const TEntryEditController controller(Calls());
    const std::string before = Inr();
    const TEntryEditInput in = Correction();
    // Only updates are aborted, so Inr can still read the row and show that the old value stands.
    Server.Db().Exec("CREATE TRIGGER refuse_edit BEFORE UPDATE ON flowsheet_entries BEGIN SELECT "
                     "RAISE(ABORT, 'the disk is full'); END");
    {
        // The block ends this script before the retry queues its own, which expects just the one
        // question.
        TScriptedMessageBoxes boxes;
        boxes.Expect(u"Apply Changes"_s, mbYes).Expect(u"Entry Not Saved"_s, mbOK);
        const TEntryEditResult refused = controller.Save(in, Now);
        EXPECT_EQ(refused.Outcome, TEntryEditResult::TOutcome::Failed);
        EXPECT_TRUE(refused.Saved.Comments.isEmpty());
    }
    EXPECT_EQ(Inr(), before);
    EXPECT_EQ(in.Edit.Box.Comments, QStringList{u"Value corrected."_s});

    Server.Db().Exec("DROP TRIGGER refuse_edit");
    TScriptedMessageBoxes boxes;
    boxes.Expect(u"Apply Changes"_s, mbYes);
    const TEntryEditResult saved = controller.Save(in, Now);
    EXPECT_EQ(saved.Outcome, TEntryEditResult::TOutcome::Saved);
    ASSERT_EQ(Sent.size(), 2);
    // Items and flag are compared whole, so an audit line left over from the refused attempt would
    // show up here as a difference.
    EXPECT_EQ(Sent[1], Sent[0]);
    EXPECT_EQ(Inr(), "2.8");
    // What the page shows now: the typed comments and the audit line under them.
    ASSERT_EQ(saved.Saved.Comments.size(), 2);
    EXPECT_EQ(saved.Saved.Comments.first(), u"Value corrected."_s);
    EXPECT_TRUE(saved.Saved.Comments.last().contains(u"PAULA PROVIDER"_s))
        << saved.Saved.Comments.last().toStdString();
    EXPECT_EQ(saved.Saved.Inr, u"2.8"_s);
}

} // namespace
