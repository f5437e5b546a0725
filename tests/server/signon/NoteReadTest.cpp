// "KDTVX NOTE" against the server program: a note as kept, other authors' drafts included, is
// read only by a holder of the programmer key, and every read leaves an audit row.
#include "server/ServerProcess.h"
#include "server/WireClient.h"
#include "server/store/Database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifndef TAVREL_SERVER_EXE
#error "the note read tests run the server program: TAVREL_SERVER_EXE names it"
#endif

namespace note_read {

TWireClient& SignOn(TWireClient& client, unsigned short port, const char* access, const char* verify) {
    client.Connect(port);
    EXPECT_TRUE(client.SignOn(access, verify)) << access;
    EXPECT_TRUE(client.CreateContext()) << access;
    return client;
}

TEST(NoteRead, NeedsTheProgrammerKeyAndEveryReadIsAudited) {
    TServerProcess server(TAVREL_SERVER_EXE, {"--demo", "--hash-ops", "1", "--hash-mem-kib", "8"});
    ASSERT_TRUE(server.Running()) << server.Log();
    // The pharmacist (no programmer key) files an unsigned draft.
    TWireClient pharmacist;
    SignOn(pharmacist, server.Port(), "PHARM1234", "PHARM1234!!");
    const TWireReply created = pharmacist.Call(
        "NTQ CREATE RECORD",
        {LiteralArg("100"), LiteralArg("3"), LiteralArg(""), LiteralArg(""), LiteralArg(""),
         ListArg({{"\"TEXT\",1,0", "Draft: private thoughts."}}), LiteralArg("ANTICOAG LOC;3261220.12;A")});
    ASSERT_TRUE(created.Received && !created.IsError) << created.Text;
    const std::string note = created.Text;

    // Not even its author reads it this way without the key; nothing is audited as read.
    const TWireReply refused = pharmacist.Call("KDTVX NOTE", {note});
    EXPECT_TRUE(refused.IsError) << refused.Text;
    EXPECT_NE(refused.Text.find("JVPROGMODE"), std::string::npos) << refused.Text;
    EXPECT_EQ(refused.Text.find("private"), std::string::npos);

    // Support staff with the key read it, and the read is audited with the patient.
    TWireClient support;
    SignOn(support, server.Port(), "PROV1234", "PROV1234!!");
    const TWireReply read = support.Call("KDTVX NOTE", {note});
    ASSERT_FALSE(read.IsError) << read.Text;
    ASSERT_EQ(read.Lines().size(), 2u) << read.Text;
    EXPECT_EQ(read.Lines()[1], "Draft: private thoughts.");
    EXPECT_EQ(support.Call("KDTVX NOTE", {"99999"}).Text, "0^There is no note 99999.");

    TDatabase db(server.DatabasePath());
    const std::string reads = "SELECT count(*) FROM access_audit WHERE event = 'KDTVX NOTE'";
    // The access rows reach the database a few milliseconds after the replies.
    for (int i = 0; i < 500 && db.QueryInt(reads, -1) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(db.QueryInt(reads, -1), 2) << "the read and the look-up of a note that is not there";
    EXPECT_EQ(db.QueryInt(reads +
                              " AND patient_id = 100 AND user_id = (SELECT id FROM users WHERE name = "
                              "'PROVIDER,PAULA') AND detail LIKE 'note " +
                              note + " read%'",
                          -1),
              1);
}

} // namespace note_read
