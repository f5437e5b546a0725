#!/usr/bin/env python3
"""Picks the fuzzers' seed corpus (fuzz/corpus/) from frames the server tests exchanged.

    mkdir /tmp/frames && TAVREL_RECORD_FRAMES=/tmp/frames ctest --test-dir build -R server
    fuzz/make_seeds.py /tmp/frames

Keeps the first small request of each procedure (and each kind of control message), the reply to
it, and the reply texts that feed the piece, date and lexicon fuzzers. Each fuzzer reads its first
byte (or first bytes) as choices of its own; the seeds carry them in front.
"""
import hashlib
import os
import sys

LIMIT = 4000  # the request fuzzer's size limit is 4096
LEXICON = ("KDWLEX", "KDWVQE LEXCODE", "KDWVQE4 LEX")
DATED = ("KDTV1 FLOWTT", "KDTV INR", "KDTV HCT", "KDTV1 ACDATA", "KDTV2 PTAPPT", "KDTV PATIENT")


def procedure_of(request):
    # [QKB] 1 kind width 0 mode, then an SPack'd version (mode 2) and the SPack'd name.
    if not request.startswith(b"[QKB]") or len(request) < 11:
        return None
    pos = 10
    if request[9:10] == b"2":
        pos += 1 + request[10]
    if pos >= len(request):
        return None
    return request[pos + 1 : pos + 1 + request[pos]].decode("latin-1")


def reply_text(reply):
    pos = 1 + reply[0]
    pos += 1 + reply[pos]
    return reply[pos:-1]


def main(folder):
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    pairs = {}
    for name in os.listdir(folder):
        pid, number, kind = name.split("-")
        with open(os.path.join(folder, name), "rb") as f:
            pairs.setdefault((pid, int(number)), {})[kind] = f.read()
    seen = set()
    corpus = {k: {} for k in ("request_parser", "dispatcher", "reply_reader", "scramble", "pieces_dates",
                              "lexicon_answer")}

    def keep(target, data):
        corpus[target][hashlib.sha1(data).hexdigest()[:16]] = data

    for key in sorted(pairs):
        request = pairs[key].get("request")
        reply = pairs[key].get("reply")
        if not request or len(request) > LIMIT:
            continue
        name = procedure_of(request)
        if name is None or name in seen:
            continue
        seen.add(name)
        keep("request_parser", bytes([len(seen) % 64]) + request)
        keep("dispatcher", bytes([2]) + request)
        if reply and len(reply) <= LIMIT:
            keep("reply_reader", bytes([len(seen) % 32]) + reply)
            text = reply_text(reply)
            if name.startswith(LEXICON):
                keep("lexicon_answer", text)
            if name in DATED:
                for line in text.split(b"\r\n")[:3]:
                    keep("pieces_dates", bytes([2, 5, 1]) + line)
    for code in (b"PROV1234;PROV1234!!", b"KDTV ANTICOAGULATION CONTEXT", b"a^b"):
        keep("scramble", bytes([3, 11]) + code)
    for target, files in corpus.items():
        folder_out = os.path.join(out, target)
        os.makedirs(folder_out, exist_ok=True)
        for old in os.listdir(folder_out):
            os.remove(os.path.join(folder_out, old))
        for digest, data in files.items():
            with open(os.path.join(folder_out, digest), "wb") as f:
                f.write(data)
        print(f"{target}: {len(files)} seeds")


if __name__ == "__main__":
    main(sys.argv[1])
