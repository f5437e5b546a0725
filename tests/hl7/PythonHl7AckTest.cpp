// The acknowledgements as an outside HL7 reader sees them: Debian's python3-hl7 parses what the
// library writes, in the message's own delimiters, and unescapes its texts by itself.
#include "Hl7Fixtures.h"
#include "hl7/Acknowledgement.h"
#include "hl7/OruResults.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Status holds the script's exit code. It stays -1 when the pipe could not be made or the child
// ended by a signal, so it can't be taken for a 0.
struct TReaderRun {
    int Status = -1;
    std::string Output;
};

// Runs the script in a child process with the file's path and then the keys as arguments. The file
// name carries the process id, so test processes running at the same time don't overwrite each
// other's file.
TReaderRun ReadWithPythonHl7(const std::string& ack, std::vector<std::string> keys) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tavrel-hl7-ack-" + std::to_string(getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(file, std::ios::binary) << ack;
    std::vector<std::string> argv = {TAVREL_PYTHON3, TAVREL_READ_ACK_SCRIPT, file.string()};
    argv.insert(argv.end(), keys.begin(), keys.end());
    int out[2];
    TReaderRun run;
    if (pipe(out) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams go into the one pipe, so a Python traceback ends up in Output and is shown
        // when the status check fails.
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        // execv wants a null-terminated array of char pointers. These point into the strings of
        // argv, which must not change after this.
        std::vector<char*> args;
        for (auto& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the stream buffers copied from the test process.
        _exit(127);
    }
    // The parent has to give up its write end: read reports the end of the data only once no
    // process holds that end open, so the loop below would hang.
    close(out[1]);
    char buffer[4096];
    // The pipe is drained before waitpid, because a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        run.Output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(file);
    return run;
}

struct TPythonCase {
    const char* Name;
    std::string Message;
    std::string Expected; // python3-hl7's lines
};

class PythonHl7AckTest : public testing::TestWithParam<TPythonCase> {};

TEST_P(PythonHl7AckTest, ReadsTheAcknowledgementAsWritten) {
    // CMake's find_program leaves a value ending in NOTFOUND when it finds nothing, and that is no
    // path to run.
    if (std::string(TAVREL_PYTHON3).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "python3 is not installed";
    const THl7ParseResult parsed = ParseHl7Message(GetParam().Message);
    const std::optional<THl7Error> error = ReadOruResults(parsed).Error;
    TAckFields fields;
    fields.Code = ChooseAckCode(error);
    fields.ControlId = "ACK0001";
    fields.Timestamp = "20270104093005";
    fields.Error = error;
    const std::string ack = BuildAck(parsed.Message, fields);
    // The keys stand in the order of the expected lines, which follow the leading "segments="
    // line. A key added here needs its line in every case below.
    const TReaderRun run =
        ReadWithPythonHl7(ack, {"MSH.3", "MSH.5", "MSH.9.1.1", "MSH.9.1.2", "MSH.10", "MSH.12", "MSA.1",
                                "MSA.2", "MSA.3", "ERR.2.1.1", "ERR.2.1.3", "ERR.3.1.1", "ERR.4", "ERR.8"});
    // The script reports a missing hl7 module by this status, so it is tested before the assertion
    // that wants 0.
    if (run.Status == 77)
        GTEST_SKIP() << "python3-hl7 is not installed";
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output, GetParam().Expected);
}

// Puts the joined segments into other delimiters. The component separator ^ becomes @, which is
// why the value given as "2^4" is quoted as "2@4" in the expected error text.
std::string OwnDelimiters(std::vector<std::string> segments) {
    return InDelimiters(Hl7Join(segments), "!@%?:");
}

// The cases cover the codes AA, AE and AR. An empty value, "(no component)" and "(no segment)" are
// different answers: the batch has no MSH to answer, so its MSH.3 is empty, while the accepted
// message has no ERR at all.
INSTANTIATE_TEST_SUITE_P(
    Answers, PythonHl7AckTest,
    testing::Values(
        TPythonCase{
            "accepted", LabResultMessage(),
            "segments=MSH,MSA\nMSH.3=TAVREL\nMSH.5=LAB\nMSH.9.1.1=ACK\nMSH.9.1.2=R01\nMSH.10=ACK0001\n"
            "MSH.12=2.5.1\nMSA.1=AA\nMSA.2=MSG00001\nMSA.3=\nERR.2.1.1=(no segment)\nERR.2.1.3=(no segment)\n"
            "ERR.3.1.1=(no segment)\nERR.4=(no segment)\nERR.8=(no segment)\n"},
        TPythonCase{"error_in_own_delimiters",
                    OwnDelimiters({Hl7Segment("MSH", LabMsh()), Hl7Segment("PID", LabPid()),
                                   Hl7Segment("OBR", LabObr()), Hl7Segment("OBX", LabObx("2^4"))}),
                    "segments=MSH,MSA,ERR\nMSH.3=TAVREL\nMSH.5=LAB\nMSH.9.1.1=ACK\nMSH.9.1.2=R01\n"
                    "MSH.10=ACK0001\nMSH.12=2.5.1\nMSA.1=AE\nMSA.2=MSG00001\n"
                    "MSA.3=OBX-5 (value) of the INR is not a number: "
                    "\"2@4\"\nERR.2.1.1=OBX\nERR.2.1.3=5\nERR.3.1.1=102\n"
                    "ERR.4=E\nERR.8=OBX-5 (value) of the INR is not a number: \"2@4\"\n"},
        TPythonCase{
            "rejected_batch", "FHS|^~\\&|LAB\r",
            "segments=MSH,MSA,ERR\nMSH.3=\nMSH.5=\nMSH.9.1.1=ACK\nMSH.9.1.2=(no component)\nMSH.10=ACK0001\n"
            "MSH.12=2.5.1\nMSA.1=AR\nMSA.2=\nMSA.3=batches (FHS/BHS) are not accepted: send one message "
            "per frame\nERR.2.1.1=FHS\nERR.2.1.3=\nERR.3.1.1=200\nERR.4=E\nERR.8=batches (FHS/BHS) are not "
            "accepted: "
            "send one message per frame\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
