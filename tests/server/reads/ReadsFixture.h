#pragma once
// A fresh database without demo data, a clock pinned at noon on 10 March 2026, and calls made
// through the server's own dispatcher for a session that has signed on and created the
// application context. Rows are added with small builders so each test shows only what it needs.
#include "server/ReplyText.h"
#include "server/TestServer.h"

#include "broker/wire/Arguments.h"
#include "server/rpc/Dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct TReadReply {
    bool Refused = false;
    std::string Text;
    std::vector<std::string> Lines() const;
};

class TReadsTest : public ::testing::Test {
protected:
    TReadsTest();

    TReadReply Call(const std::string& procedure, std::vector<std::string> literals = {});
    TReadReply CallArgs(const std::string& procedure, std::vector<TWireArgument> args);
    TDatabase& Db() { return FServer.Db(); }
    void ActAs(std::int64_t user) { FSession.UserId = user; }

    // The pinned today and dates relative to it.
    static std::chrono::year_month_day Today();
    static std::string DaysFromToday(int days); // ISO date

    void AddUser(std::int64_t id, const std::string& name, bool provider = true);
    void AddClinic(const std::string& id, std::int64_t number, const std::string& name);
    void AddPatient(std::int64_t id, const std::string& name, const std::string& ssn = "123456789");
    // Enrols the patient with a record top.
    void Enrol(std::int64_t patient, const std::string& clinic, const std::string& goal = "2.0-3.0",
               int complexity = 0, const std::string& nextDraw = {});

    struct TEntry {
        TEntry(int daysAgo, std::string inr) : DaysAgo(daysAgo), Inr(std::move(inr)) {}
        TEntry& WithGoal(std::string v) {
            Goal = std::move(v);
            return *this;
        }
        TEntry& WithComplexity(int v) {
            Complexity = v;
            return *this;
        }
        TEntry& WithLocation(std::string v) {
            Location = std::move(v);
            return *this;
        }
        TEntry& WithPhone(std::string v) {
            Phone = std::move(v);
            return *this;
        }
        TEntry& WithFax(std::string v) {
            Fax = std::move(v);
            return *this;
        }
        TEntry& WithComments(std::vector<std::string> v) {
            Comments = std::move(v);
            return *this;
        }
        TEntry& WithTiming(std::string v) {
            Timing = std::move(v);
            return *this;
        }

        int DaysAgo = 0;
        std::string Inr;
        std::string Goal = "2.0-3.0";
        int Complexity = 0;
        std::string Location = "KWMC";
        std::string Phone;
        std::string Fax;
        std::vector<std::string> Comments;
        std::string Timing = "0";
    };
    std::int64_t AddEntry(std::int64_t patient, const TEntry& entry);
    void AddComplication(std::int64_t patient, std::int64_t entry, const std::string& eventDate,
                         const std::string& description);
    void AddAppointment(std::int64_t patient, int daysFromToday, const std::string& status = "scheduled");

    // Sub-folder "reads" tests load the shipped lexicon file.
    static std::string LexiconFile();

    TTestServer FServer;
    TSessionState FSession;
};

// Splits a reply text into lines at "\r\n".
