#!/usr/bin/env python3
"""Reads an acknowledgement with Debian's python3-hl7 and prints the fields asked for.

    read_ack.py FILE KEY...      KEY as python3-hl7 names it: MSA.1, MSH.9.1.2, ERR.3.1.1

Prints "KEY=value" per key, the value unescaped by python3-hl7 itself: "(no segment)" for a
segment the message does not have, "(no component)" for a component of a field without any.
Exits 77 when python3-hl7 is not installed.
"""
import sys

try:
    import hl7
except ImportError:
    sys.exit(77)


def main(path, keys):
    with open(path, "rb") as f:
        message = hl7.parse(f.read().decode("utf-8"))
    if not isinstance(message, hl7.Message):
        print("not one message: %s" % type(message).__name__)
        return 1
    print("segments=%s" % ",".join(str(segment[0]) for segment in message))
    present = {str(segment[0]) for segment in message}
    for key in keys:
        if key[:3] not in present:
            value = "(no segment)"
        else:
            try:
                value = message[key]
            except IndexError:  # a component asked of a field that has none
                value = "(no component)"
        print("%s=%s" % (key, value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
