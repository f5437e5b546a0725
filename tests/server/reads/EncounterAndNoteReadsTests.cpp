// Visit-related conditions, co-signers and pending consults.
#include "ReadsFixture.h"

namespace {

// Tests what the server answers about visit conditions, service connection, co-signers and pending
// consults. Each test writes the rows it needs straight into the database, calls a procedure and
// compares the reply, so the rows must be stored before the call. One fixture supplies three
// patients and helpers for their conditions; the other supplies users who differ in the points
// that decide who may co-sign. Where the answer depends on the caller, the test switches user
// first, and that holds for the calls after it.
class EncounterReadsTest : public TReadsTest {
protected:
    EncounterReadsTest() {
        AddPatient(100, "DOE,JOHN Q");
        AddPatient(101, "ROE,JANE");
        AddPatient(102, "POE,EDGAR");
    }
    void AddCondition(std::int64_t patient, const std::string& name, int applies, int yes) {
        TStatement st = Db().Prepare("INSERT INTO patient_conditions(patient_id, condition, applies, "
                                     "default_answer) VALUES(?, ?, ?, ?)");
        st.Bind(1, patient).Bind(2, name).Bind(3, applies).Bind(4, yes);
        st.Run();
    }
    // Stores connected as 1 throughout; a patient without a row stands for one who is not
    // connected.
    void ServiceConnect(std::int64_t patient, int percent) {
        TStatement st =
            Db().Prepare("INSERT INTO service_connection(patient_id, connected, percent) VALUES(?, 1, ?)");
        st.Bind(1, patient).Bind(2, percent);
        st.Run();
    }
};

TEST_F(EncounterReadsTest, ConditionQuestionsComeInTheirFixedOrder) {
    // Stored under the names the store uses; the reply order is SC AO IR EC MST HNC CV SHAD.
    AddCondition(100, "SC", 1, 0);
    // Stored as SWAC but answered in the EC place, the fourth pair; SHD below belongs to SHAD, the
    // last.
    AddCondition(100, "SWAC", 1, 0);
    AddCondition(100, "CV", 1, 1);
    AddCondition(100, "SHD", 0, 1); // does not apply: its default is not offered either
    EXPECT_EQ(Call("KDWVQE SCSEL", {"100", "3260310.1", "23"}).Text, "1^0;0^0;0^0;1^0;0^0;0^0;1^1;0^0");
    // A patient without stored conditions still gets all eight pairs, so positions never move.
    EXPECT_EQ(Call("KDWVQE SCSEL", {"101", "3260310", "23"}).Text, "0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0");
    // A service-connected patient is asked the service connection question.
    ServiceConnect(102, 30);
    // No condition row exists for this patient: the service connection alone turns the first pair
    // to 1^0. Empty date and third arguments are accepted.
    EXPECT_EQ(Call("KDWVQE SCSEL", {"102", "", ""}).Text, "1^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0");
}

TEST_F(EncounterReadsTest, ServiceConnectionText) {
    ServiceConnect(100, 30);
    TStatement st = Db().Prepare("INSERT INTO rated_disabilities(patient_id, line_no, name, percent, "
                                 "connected) VALUES(100, 1, 'HYPERTENSION', 10, 1), "
                                 "(100, 2, 'TINNITUS', 0, 0)");
    st.Run();
    EXPECT_EQ(Call("KDWVQE SCDIS", {"100"}).Lines(),
              (std::vector<std::string>{"Service Connected: 30%", "Rated Disabilities:",
                                        "   HYPERTENSION (10% SC)", "   TINNITUS (0% NSC)"}));
    // A known patient without rows gets a full answer, while the unknown patient 55 below is
    // refused.
    EXPECT_EQ(Call("KDWVQE SCDIS", {"101"}).Lines(),
              (std::vector<std::string>{"Service Connected: NO", "Rated Disabilities: NONE STATED"}));
    EXPECT_TRUE(Call("KDWVQE SCDIS", {"55"}).Refused);
}

// Each user stands for one case: 11 needs a co-signer and has 10 as default, 13 is a provider by
// key only, 14 is a provider whose sign-on is disabled, and 15 sorts before the start text "PR".
class CosignerTest : public TReadsTest {
protected:
    CosignerTest() {
        // 10 PROVIDER,PAULA comes from the fixture.
        AddUser(11, "PHARMACIST,PETE", false);
        AddUser(13, "PROVIDER,ZED", false);
        AddUser(14, "PROVIDER,RETIRED");
        AddUser(15, "ABLE,ANNA");
        Db().Exec("UPDATE users SET requires_cosign = 1, default_cosigner = 10 WHERE id = 11");
        Db().Exec("INSERT INTO user_keys(user_id, key) VALUES(13, 'PROVIDER')");
        Db().Exec("UPDATE users SET signon_disabled = 1 WHERE id = 14");
    }
    static std::vector<std::string> Ids(const std::vector<std::string>& lines) {
        std::vector<std::string> ids;
        for (const auto& l : lines)
            ids.push_back(PieceOf(l, 1));
        return ids;
    }
};

TEST_F(CosignerTest, RequiresCosignatureFollowsTheUser) {
    EXPECT_EQ(Call("NTQ REQUIRES COSIGNATURE", {"7", "0", "11"}).Text, "1");
    EXPECT_EQ(Call("NTQ REQUIRES COSIGNATURE", {"7", "0", "10"}).Text, "0");
    ActAs(11);
    // An empty user argument means the caller, here 11.
    EXPECT_EQ(Call("NTQ REQUIRES COSIGNATURE", {"7", "0", ""}).Text, "1");
    // An unknown user is refused, not answered with "0".
    EXPECT_TRUE(Call("NTQ REQUIRES COSIGNATURE", {"7", "0", "999"}).Refused);
}

TEST_F(CosignerTest, DefaultCosignerAndTheListToChooseFrom) {
    ActAs(11);
    EXPECT_EQ(Call("KDWTPP GETDCOS").Text, "10^PROVIDER,PAULA");
    // Active providers (by flag or key) from the start text on, never the caller himself.
    EXPECT_EQ(Ids(Call("KDWTPP GETCOS", {"PR", "1", ""}).Lines()), (std::vector<std::string>{"10", "13"}));
    // The start text is inclusive: a name equal to it comes first.
    EXPECT_EQ(Call("KDWTPP GETCOS", {"PROVIDER,PAULA", "1", ""}).Lines().front(),
              "10^PROVIDER,PAULA^PHYSICIAN");
    // An empty start text lists from the beginning, in name order and not by id: ABLE, then PAULA,
    // then ZED.
    EXPECT_EQ(Ids(Call("KDWTPP GETCOS", {"", "1", ""}).Lines()),
              (std::vector<std::string>{"15", "10", "13"}));
    // Direction -1 goes backwards from "PR", where only ABLE,ANNA is found.
    EXPECT_EQ(Ids(Call("KDWTPP GETCOS", {"PR", "-1", ""}).Lines()), (std::vector<std::string>{"15"}));
    ActAs(10);
    // User 10 has no default co-signer, which gives an empty reply and no refusal.
    EXPECT_EQ(Call("KDWTPP GETDCOS").Text, "");
    EXPECT_EQ(Ids(Call("KDWTPP GETCOS", {"PR", "1", ""}).Lines()), (std::vector<std::string>{"13"}));
}

TEST_F(EncounterReadsTest, PendingConsultsOfThePatient) {
    // Only 7 and 9 should be listed for patient 100: 8 is complete and 10 belongs to another
    // patient. One date has a time and the others do not.
    Db().Exec("INSERT INTO consults(id, patient_id, service, title, requested_at, status) VALUES "
              "(7, 100, 'ANTICOAGULATION', 'WARFARIN MANAGEMENT', '2026-03-01 10:00', 'pending'), "
              "(8, 100, 'ANTICOAGULATION', 'RESTART', '2026-03-02', 'complete'), "
              "(9, 100, 'CARDIOLOGY', 'AF REVIEW', '2026-03-03', 'pending'), "
              "(10, 101, 'ANTICOAGULATION', 'OTHER PATIENT', '2026-03-03', 'pending')");
    const auto all = Call("KDTVX CONSULT", {"100", ""}).Lines();
    ASSERT_EQ(all.size(), 2u);
    // The id fills the first two pieces, and the stored "2026-03-01 10:00" comes back as a date
    // without its time.
    EXPECT_EQ(all[0], "7^7^03/01/2026^ANTICOAGULATION^WARFARIN MANAGEMENT");
    EXPECT_EQ(PieceOf(all[1], 2), "9");
    // The service filter ignores case and leaves out the cardiology consult.
    EXPECT_EQ(Call("KDTVX CONSULT", {"100", "anticoagulation"}).Lines().size(), 1u);
    // No pending consults is answered with "0", not with an empty reply.
    EXPECT_EQ(Call("KDTVX CONSULT", {"102", ""}).Text, "0");
}

} // namespace
