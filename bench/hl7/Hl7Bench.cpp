// Run by hand: build/bin/bench-hl7 [SIZE-DIVISOR]
//
// The whole road of one received message (frame, parse, INR results, acknowledgement) for
// messages built to the worst shapes: a patient with very many identifiers, very many INRs under
// one order with long fields, very many escapes, and a frame arriving a byte at a time. Each shape
// is timed at a size and at eight times that size in the same run; linear work gives a ratio
// near 8, work that grows with the square near 64.
#include "bench/BenchTargets.h"
#include "hl7/Acknowledgement.h"
#include "hl7/Mllp.h"
#include "hl7/OruResults.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

const std::string kHeader =
    "MSH|^~\\&|LAB|MAINLAB|TAVREL|CLINIC|20270104093000||ORU^R01^ORU_R01|MSG1|P|2.5.1\r";
const std::string kPid = "PID|1||100^^^HOSP^MR||DOE^JANE||19500312\r";
const std::string kObr = "OBR|1|PLC1|FIL1|6301-6^INR^LN|||20270104080000\r";
const std::string kObx = "OBX|1|NM|6301-6^INR^LN||2.4|{INR}|0.8-1.2|H|||F|||20270104081500\r";

std::string ManyIdentifiers(std::size_t n) {
    std::string ids = "100^^^HOSP^MR";
    for (std::size_t i = 0; i < n; ++i)
        ids += "~" + std::to_string(i) + "^^^HOSP^MR";
    return kHeader + "PID|1||" + ids + "||DOE^JANE||19500312\r" + kObr + kObx;
}

// The order's number as long as a value may be, shared by all its INRs.
std::string ManyInrsUnderOneLongOrder(std::size_t n) {
    std::string message = kHeader + kPid + "OBR|1|PLC1|" + std::string(kMaxHl7ValueBytes, '7') +
                          "|6301-6^INR^LN|||20270104080000\r";
    for (std::size_t i = 0; i < n; ++i)
        message += "OBX|1|NM|6301-6^INR^LN||2.4|{INR}|0.8-1.2|H~L~N|||F\r";
    return message;
}

std::string ManyEscapes(std::size_t n) {
    std::string lab;
    for (std::size_t i = 0; i < n; ++i)
        lab += "A\\T\\B\\H\\";
    return kHeader + kPid + kObr +
           "OBX|1|NM|6301-6^INR^LN||2.4|{INR}|0.8-1.2|H|||F|||20270104081500|||||||||" + lab + "\r";
}

// Frames, parses, reads and answers the message; the frame is fed in pieces of `piece` bytes.
std::size_t Receive(const std::string& message, std::size_t piece) {
    TMllpDecoder decoder(TMllpLimits{64u * 1024u * 1024u});
    const std::string frame = MllpFrame(message);
    std::size_t answered = 0;
    for (std::size_t at = 0; at < frame.size(); at += piece) {
        std::string_view chunk = std::string_view(frame).substr(at, piece);
        while (!chunk.empty()) {
            const TMllpFeed r = decoder.Feed(chunk);
            chunk.remove_prefix(r.Used);
            if (r.Status != TMllpStatus::Message)
                continue;
            const THl7ParseResult parsed = ParseHl7Message(decoder.TakeMessage());
            const TOruRead read = ReadOruResults(parsed);
            TAckFields fields;
            fields.Code = ChooseAckCode(read.Error);
            fields.Error = read.Error;
            answered += BuildAck(parsed.Message, fields).size() + read.Results.Inrs.size();
        }
    }
    return answered;
}

double Seconds(const std::function<void()>& work) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // An optional divisor of the sizes, for a quick look.
    const std::size_t divisor = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    TBenchTargets targets;
    struct TShape {
        const char* Name;
        std::function<std::string(std::size_t)> Build;
        std::size_t Size;
        std::size_t Piece;
    };
    const TShape shapes[] = {
        {"identifiers", ManyIdentifiers, 20000, 1u << 16},
        {"inrs under one order", ManyInrsUnderOneLongOrder, 4000, 1u << 16},
        {"escapes", ManyEscapes, 20000, 1u << 16},
        {"frame a byte at a time", ManyIdentifiers, 20000, 1},
    };
    for (const TShape& shape : shapes) {
        const std::string small = shape.Build(shape.Size / divisor);
        const std::string large = shape.Build(shape.Size / divisor * 8);
        std::size_t sink = 0;
        const double a = Seconds([&] { sink += Receive(small, shape.Piece); });
        const double b = Seconds([&] { sink += Receive(large, shape.Piece); });
        std::printf("%s: %zu bytes %.4f s, %zu bytes %.4f s (%zu)\n", shape.Name, small.size(), a,
                    large.size(), b, sink);
        const std::string what = std::string(shape.Name) + ": time at 8x the size / time at 1x";
        targets.AtMost(what.c_str(), b / a, 16.0);
    }
    return targets.ExitCode();
}
