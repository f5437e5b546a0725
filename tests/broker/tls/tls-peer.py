#!/usr/bin/env python3
"""A TLS broker peer made only of Python's standard library: it accepts connections on a
loopback port (printed on the first line of its output), answers the connect handshake with
"accept", a goodbye with an empty reply and a close, and any call with "ok <procedure>" -
except "TEST LATE", which it answers "late" after two seconds, and "TEST CUT", whose reply it breaks off by
closing the connection. (Procedure names of 4 characters would hold the end byte in their
length; the tests use none.)
Each request it read is printed as a line "request <procedure>", so the test sees how far a
connection came. Without --cert it speaks the same plain."""
import argparse
import socket
import ssl
import sys
import time


def procedure_of(request: bytes) -> str:
    # "[QKB]1" kind width "0" "2"|"4", then for a call SPack(version) SPack(name), for the
    # handshake and goodbye SPack(name).
    at = 10
    if request[6:7] == b"1":
        at += 1 + request[at]
    return request[at + 1 : at + 1 + request[at]].decode("latin-1")


def serve(connection):
    buffer = b""
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            return
        buffer += chunk
        while b"\x04" in buffer:
            request, buffer = buffer.split(b"\x04", 1)
            name = procedure_of(request + b"\x04")
            print("request", name, flush=True)
            if name == "TCPConnect":
                connection.sendall(b"\x00\x00accept\x04")
            elif name == "TEST LATE":
                time.sleep(2)
                connection.sendall(b"\x00\x00late\x04")
            elif name == "TEST CUT":
                connection.sendall(b"\x00\x00half a rep")
                return
            elif name == "#BYE#":
                connection.sendall(b"\x00\x00\x04")
                return
            else:
                connection.sendall(b"\x00\x00ok " + name.encode("latin-1") + b"\x04")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    options = parser.parse_args()
    context = None
    if options.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(options.cert, options.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        plain, _ = listener.accept()
        try:
            connection = context.wrap_socket(plain, server_side=True) if context else plain
            with connection:
                serve(connection)
        except (ssl.SSLError, OSError) as error:
            print("refused", type(error).__name__, flush=True)
            plain.close()


if __name__ == "__main__":
    sys.exit(main())
