#!/usr/bin/env python3
"""Local update server for the transport tests.

Usage: update_test_server.py WORKDIR [INSTALLER]

Creates two self-signed certificates for "localhost" in WORKDIR, or keeps those found
there (trusted.pem, which the test adds to the prefix's Root store, and untrusted.pem,
which it never trusts),
starts one plain HTTP server and two HTTPS servers on free ports of 127.0.0.1, opens
a watch port and a silent port (it accepts connections and never says a word, TLS
handshake included) there too, and writes "http https_trusted https_untrusted watch
silent" into WORKDIR/ports.txt.

Hostile answers, for the bounds of the transport: /stall (no answer at all), /drip
and /driptext (one byte a second), /liar (announces more than it sends, then falls silent), /reset
(a reset after 300 KB), /loop (redirects to itself), /hop/N (N redirects, then an
answer), /tohttp and /toother (a redirect to plain HTTP or to another host name),
/bigtext (700 MB), /nul (a version with a zero byte). /hold answers nothing until
/let-go is asked for (or the server ends).

With INSTALLER (a small Windows program), the packages carry copies of it signed
with osslsigncode: the server makes a test certificate authority in WORKDIR/sign
(kept, like the certificates above), whose root codesign-root.pem the test trusts in
the prefix, and the publisher's certificate, whose SHA-256 it writes into
publisher.sha256. Without it, the installer is a few bytes that are no program.

A query "close" (/size/100?close) makes an answer of send_body end its connection:
the client keeps no connection open for a next request.

Each request's path is appended to WORKDIR/requests.log as it arrives, before it is
answered (or not): a test waits there for the program's request.

The test process keeps one connection to the watch port open while it runs; the
server ends as soon as that connection closes (which the system does when the test
process ends, however it ends), on GET /quit, when no test connects to the watch port
within 20 s, or after 300 s in any case. It holds none of the descriptors it was
started with (the test's output, the prefix lock): its output goes to
WORKDIR/server.log.
"""
import os
import sys

WORKDIR = sys.argv[1]
STUB = sys.argv[2] if len(sys.argv) > 2 else None


def detach():
    """Lets go of everything inherited from the test process, so that no pipe of the
    test runner and no lock stays open because of this server."""
    os.makedirs(WORKDIR, exist_ok=True)
    null = os.open(os.devnull, os.O_RDONLY)
    log = os.open(os.path.join(WORKDIR, "server.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    os.dup2(null, 0)
    os.dup2(log, 1)
    os.dup2(log, 2)
    os.closerange(3, 1 << 16)


detach()

import http.server  # noqa: E402
import socket  # noqa: E402
import socketserver  # noqa: E402
import ssl  # noqa: E402
import subprocess  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402
import hashlib  # noqa: E402
import io  # noqa: E402
import re  # noqa: E402
import struct  # noqa: E402
import base64  # noqa: E402
import datetime  # noqa: E402
import shutil  # noqa: E402
import zipfile  # noqa: E402

WATCH_LIMIT = 20.0
LIFETIME_LIMIT = 300.0

BIG_SIZE = 5 * 1024 * 1024
_stop = threading.Event()
PORTS = {}  # "http", "https": filled once the servers listen
HOLD_LIMIT = 60.0  # a stalled answer ends at the latest after this
_seen_lock = threading.Lock()
_held = threading.Condition()  # /hold waits on it until /let-go counts one more
_let_go_count = 0


def record_request(path):
    """Appends the path to requests.log at once (a waiting test reads it)."""
    with _seen_lock, open(os.path.join(WORKDIR, "requests.log"), "a") as log:
        log.write(path + "\n")


def pattern(size):
    """Deterministic body bytes: byte i is i % 251."""
    return (bytes(range(251)) * (size // 251 + 1))[:size]


BIG_BODY = pattern(BIG_SIZE)

# The program's update server below /kestrova/<case>/software-upgrade/: the version
# text of each case, and the package Kestrova-<version>.zip, which the program asks
# for with two slashes after the base path ("software-upgrade///Kestrova-...").
INSTALLER = b"MZ" + pattern(70000)
# With a program to sign: the installer of each case (make_signed_installers).
SIGNED = {}
# The date of a package's installer entry, days from when the server started, where
# it is not the fixed one: inside the validity of the certificate of the case.
ENTRY_DATES = {
    case: (datetime.datetime.now() + datetime.timedelta(days=days)).timetuple()[:6]
    for case, days in (("expired", -5), ("notyetvalid", 20))
}
UPDATE_VERSIONS = {
    "newer": b"1.0.3.0",
    "padded": b" 1.0.3.0\r\n",
    "same": b"1.0.0.1",
    "older": b"1.0.0.0",
    # 1.0.0 is 1.0.0.0, older than the program's 1.0.0.1 (the parts left out are
    # 0), and texts no version resource can hold (five parts, a part over
    # 65535): none is offered.
    "parts": b"1.0.0",
    "fiveparts": b"1.0.0.0.9",
    "bigpart": b"1.0.70000",
    # The next version after the program's, with a package of its own
    # (Kestrova-1.0.0.2.zip holding the publisher's signed installer of 1.0.0.2).
    "nextpatch": b"1.0.0.2",
    "excluded": b"1.0.2.0",
    "long": b"1.0.30.0.00",
    "path": b"../../1.0",
    "letters": b"1.0.3.0a",
    "nul": b"1.0.3.0\x00junk",
    # 1.0.0, not newer than the program's 1.0.0.1; its package holds the
    # publisher's signed installer of 1.0.0.0 (for the install step asked for it).
    "notnewer": b"1.0.0",
}
# Cases whose version text is "1.0.3.0" and whose package (or its digest) is the
# case's own.
PACKAGE_CASES = ("hostile", "noinstaller", "nopackage", "corrupt", "tampered", "nodigest",
                 "baddigest", "empty", "pkgreset", "pkgdrip", "pkgstall", "pkgliar", "pkghttp",
                 "pkgloop", "pkgother", "pkghuge", "pkgnolength", "pkgredirect", "disk",
                 "unsigned", "othersigner", "changed", "expired", "notyetvalid", "rogue",
                 "another", "oldinstaller", "noversion")
# Cases whose installer the publisher signed but whose own version is not the
# one offered: an older installer (1.0.0.0), and a program without a version.
VERSION_CASES = ("oldinstaller", "noversion")
# The installer's signature in the cases that are about it (the others carry the
# publisher's): see make_signed_installers.
SIGNATURE_CASES = ("unsigned", "othersigner", "changed", "expired", "notyetvalid", "rogue",
                   "another")
# Cases whose version answer is itself hostile: the path of the generic answer.
VERSION_ANSWERS = {
    "hugeversion": "/bigtext", "dripversion": "/driptext", "stallversion": "/stall",
    "loopversion": "/loop", "httpversion": "/tohttp", "otherversion": "/toother",
    "resetversion": "/reset",
}

def zip_of(entries, date=(2026, 1, 1, 0, 0, 0)):
    """The same bytes for the same entries, whenever made (fixed dates): a package and
    its published digest agree."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return out.getvalue()


def update_package(case):
    installer = SIGNED.get(case, SIGNED.get("publisher", INSTALLER))
    exe = ("Kestrova-1.0.3.0.exe", installer)
    if case in ("newer", "padded", "tampered", "nodigest", "baddigest", "pkgredirect", "disk"):
        return zip_of([exe, ("readme.txt", b"new version")])
    if case in VERSION_CASES:
        return zip_of([exe])
    if case in SIGNATURE_CASES:
        # The installer of a certificate that has expired or is not yet valid is
        # dated inside the certificate's validity: the date must not decide.
        return zip_of([exe], ENTRY_DATES.get(case, (2026, 1, 1, 0, 0, 0)))
    if case == "hostile":
        return zip_of([exe, ("../escaped.txt", b"outside")])
    if case == "noinstaller":
        return zip_of([("readme.txt", b"no installer")])
    if case == "empty":
        return zip_of([("Kestrova-1.0.3.0.exe", b"")])
    if case == "corrupt":
        data = bytearray(zip_of([exe]))
        data[60:80] = b"\xff" * 20  # inside the installer's compressed data
        return bytes(data)
    return None


def package_digest(case):
    """The text of Kestrova-1.0.3.0.zip.sha256, None when there is none. The cases
    about the signature publish the digest of what they serve, whatever it holds."""
    if case == "nodigest":
        return None
    if case == "baddigest":
        return b"not a digest"
    if case == "tampered":
        # The digest of the package the server meant; it serves another one.
        return hashlib.sha256(zip_of([("Kestrova-1.0.3.0.exe", b"MZ other")])).hexdigest().encode()
    package = update_package("newer" if case.startswith("pkg") else case)
    if package is None:
        package = update_package("newer")
    return hashlib.sha256(package).hexdigest().encode() + b"  Kestrova-1.0.3.0.zip\n"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        if self.path.endswith("?close"):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        record_request(path)
        if path == "/quit":
            self.send_body(200, b"bye", "text/plain")
            _stop.set()
        elif path == "/software-upgrade/version":
            self.send_body(200, b"1.0.3.0", "text/plain")
        elif re.match(r"^/kestrova/[a-z]+/software-upgrade/", path):
            self.update_server(path)
        elif path == "/utf8":
            self.send_body(200, "Grüße 版本".encode("utf-8"), "text/plain; charset=utf-8")
        elif path.startswith("/echo/"):
            # The request target's bytes as they came on the wire, in hex.
            self.send_body(200, self.path.encode("latin-1").hex().encode(), "text/plain")
        elif path == "/headers":
            # The request as the server saw it: the request line, then each header line.
            text = self.requestline + "\r\n" + "".join(
                "%s: %s\r\n" % (k, v) for k, v in self.headers.items())
            self.send_body(200, text.encode("latin-1"), "text/plain")
        elif path == "/big":
            self.send_body(200, BIG_BODY)
        elif path.startswith("/size/"):
            self.send_body(200, pattern(int(path[6:])))
        elif path == "/nolength":
            # A body whose end is the end of the connection.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(pattern(30000))
            self.close_connection = True
        elif path == "/truncated":
            # Announces 1,000,000 bytes, sends 300,000 and drops the connection.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(pattern(300000))
            self.wfile.flush()
            self.close_connection = True
        elif path == "/missing":
            # An error page whose body looks like a newer version.
            self.send_body(404, b"9.9.9.9", "text/plain")
        elif path == "/error":
            self.send_body(500, pattern(40000))
        elif self.hostile(path):
            pass
        else:
            self.send_body(404, b"not found", "text/plain")

    def hostile(self, path):
        """The answers of a server that stalls, drips, lies, resets or redirects badly.
        Returns False when path is none of them."""
        global _let_go_count
        if path == "/stall":
            _stop.wait(HOLD_LIMIT)
            self.close_connection = True
        elif path == "/hold":
            # No answer; the connection is closed once /let-go is asked for.
            deadline = time.monotonic() + HOLD_LIMIT
            with _held:
                seen = _let_go_count
                while (_let_go_count == seen and not _stop.is_set() and
                       time.monotonic() < deadline):
                    _held.wait(0.2)
            self.close_connection = True
        elif path == "/let-go":
            with _held:
                _let_go_count += 1
                _held.notify_all()
            self.send_body(200, b"let go", "text/plain")
        elif path in ("/drip", "/driptext"):
            size = 100000 if path == "/drip" else 7
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            # Said so: the connection ends with the answer. A client that kept
            # it for another request would have it closed under that request.
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            for i in range(size):
                self.wfile.write(b"1")
                self.wfile.flush()
                if _stop.wait(1.0):
                    break
            self.close_connection = True
        elif path == "/liar":
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(pattern(20000))
            self.wfile.flush()
            _stop.wait(HOLD_LIMIT)
            self.close_connection = True
        elif path == "/reset":
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(pattern(300000))
            self.wfile.flush()
            _stop.wait(0.5)  # the client reads what came before the reset
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
        elif path == "/loop":
            self.redirect(path)
        elif path.startswith("/hop/"):
            n = int(path[5:])
            if n > 0:
                self.redirect("/hop/%d" % (n - 1))
            else:
                self.send_body(200, b"1.0.3.0", "text/plain")
        elif path == "/tohttp":
            self.redirect("http://localhost:%d/size/100" % PORTS["http"])
        elif path == "/toother":
            self.redirect("https://127.0.0.1:%d/size/100" % self.server.server_address[1])
        elif path == "/bigtext":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(700 * 1024 * 1024))
            self.send_header("Connection", "close")
            self.end_headers()
            block = b"1.0.3.0." * 8192
            for i in range(700 * 1024 * 1024 // len(block)):
                self.wfile.write(block)
            self.close_connection = True
        elif path == "/nul":
            self.send_body(200, b"1.0.3.0\x00junk", "text/plain")
        elif path == "/nolength/big":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            for i in range(300):
                self.wfile.write(pattern(10240))
            self.close_connection = True
        elif path == "/huge":
            self.send_response(200)
            self.send_header("Content-Length", str(300 * 1024 * 1024))
            self.end_headers()
            self.wfile.write(pattern(10240))
            self.wfile.flush()
            _stop.wait(HOLD_LIMIT)
            self.close_connection = True
        else:
            return False
        return True

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


    def update_server(self, path):
        case = path.split("/")[2]
        base = "/kestrova/%s/software-upgrade/" % case
        rest = path[len(base):]
        package = "//Kestrova-1.0.3.0.zip"
        if case == "error":
            self.send_body(500, b"1.0.3.0", "text/plain")
        elif rest == "version" and case in UPDATE_VERSIONS:
            self.send_body(200, UPDATE_VERSIONS[case], "text/plain")
        elif rest == "version" and case in VERSION_ANSWERS:
            self.hostile(VERSION_ANSWERS[case])
        elif rest == "version" and case in PACKAGE_CASES:
            self.send_body(200, b"1.0.3.0", "text/plain")
        elif rest == package + ".sha256" and package_digest(case) is not None:
            self.send_body(200, package_digest(case), "text/plain")
        elif rest == package and case.startswith("pkg"):
            hostile = {"pkgreset": "/reset", "pkgdrip": "/drip", "pkgstall": "/stall",
                       "pkgliar": "/liar", "pkgloop": "/loop", "pkghttp": "/tohttp",
                       "pkgother": "/toother", "pkghuge": "/huge",
                       "pkgnolength": "/nolength/big"}
            if case == "pkgredirect":
                self.redirect(base + "moved/Kestrova-1.0.3.0.zip")
            elif case in hostile:
                self.hostile(hostile[case])
            else:
                self.send_body(404, b"not found", "text/plain")
        elif rest == "moved/Kestrova-1.0.3.0.zip" and case == "pkgredirect":
            self.send_body(200, update_package(case), "application/zip")
        elif rest == package and update_package(case) is not None:
            self.send_body(200, update_package(case), "application/zip")
        elif rest == "//Kestrova-1.0.0.zip" and case == "notnewer":
            self.send_body(200, zip_of([("Kestrova-1.0.0.exe", SIGNED.get("oldinstaller", INSTALLER))]),
                           "application/zip")
        elif rest == "//Kestrova-1.0.0.2.zip" and case == "nextpatch":
            self.send_body(200, zip_of([("Kestrova-1.0.0.2.exe", SIGNED.get("nextpatch", INSTALLER))]),
                           "application/zip")
        else:
            self.send_body(404, b"not found", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_cert(name):
    key = os.path.join(WORKDIR, name + ".key")
    cert = os.path.join(WORKDIR, name + ".pem")
    # A server started again by the same test process keeps the certificates it
    # trusted: its TLS client reads the trusted roots only once.
    if os.path.exists(key) and os.path.exists(cert):
        return cert, key
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
         "-out", cert, "-days", "2", "-subj", "/CN=localhost",
         "-addext", "subjectAltName=DNS:localhost",
         "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=digitalSignature,keyEncipherment,keyCertSign",
         "-addext", "extendedKeyUsage=serverAuth"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def stamp(days):
    """An openssl ca date `days` from now (negative: in the past)."""
    when = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=days)
    return when.strftime("%Y%m%d%H%M%SZ")


ROOT_EXTENSIONS = ("basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                   "subjectKeyIdentifier=hash\n")
SIGNER_EXTENSIONS = ("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                     "extendedKeyUsage=codeSigning\n")


def issue(folder, issuer, name, subject, start_days, end_days, extensions):
    """A certificate `name` for `subject`, valid from start_days to end_days (days from
    now), issued by `issuer` (the name of a root made before), or by itself when
    issuer is None. Returns (certificate, key)."""
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    csr, cnf = os.path.join(folder, name + ".csr"), os.path.join(folder, name + ".cnf")
    db = os.path.join(folder, (issuer or name) + ".db")
    if issuer is None:
        os.makedirs(db, exist_ok=True)
        open(os.path.join(db, "index.txt"), "w").close()
        with open(os.path.join(db, "serial"), "w") as f:
            f.write("1000\n")
    with open(cnf, "w") as f:
        f.write("[ca]\ndefault_ca=signing\n[signing]\ndatabase=%s/index.txt\nserial=%s/serial\n"
                "new_certs_dir=%s\ndefault_md=sha256\npolicy=policy\nunique_subject=no\n"
                "x509_extensions=ext\n[policy]\ncommonName=supplied\n[ext]\n%s"
                % (db, db, db, extensions))
    openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=" + subject)
    by = (["-selfsign"] if issuer is None else
          ["-cert", os.path.join(folder, issuer + ".pem")])
    openssl("ca", "-batch", "-config", cnf, *by,
            "-keyfile", os.path.join(folder, (issuer or name) + ".key"), "-in", csr,
            "-out", cert, "-startdate", stamp(start_days), "-enddate", stamp(end_days),
            "-notext")
    return cert, key


def make_root(folder, name, subject):
    """A root valid from a year ago for ten years: every signer's dates lie inside."""
    issue(folder, None, name, subject, -365, 3650, ROOT_EXTENSIONS)
    return name


def make_signer(folder, root, name, subject, start_days, end_days):
    """A code-signing certificate issued by root."""
    return issue(folder, root, name, subject, start_days, end_days, SIGNER_EXTENSIONS)


def sign(folder, source, signer, chain=None):
    """source signed by signer (cert, key); the signature carries `chain` too."""
    cert, key = signer
    certs = cert
    if chain:
        certs = os.path.join(folder, "chain-%s" % os.path.basename(cert))
        with open(certs, "w") as out:
            out.write(open(cert).read() + open(chain).read())
    target = os.path.join(folder, "signed.exe")
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(["osslsigncode", "sign", "-certs", certs, "-key", key, "-h", "sha256",
                    "-in", source, "-out", target], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(target, "rb") as f:
        return f.read()


MARKER = b"KESTROVA-TEST-INSTALLER"
# The signature of a version resource's fixed part (VS_FIXEDFILEINFO).
FIXED_VERSION = struct.pack("<I", 0xFEEF04BD)
# The installers made for each server: make_signed_installers.
INSTALLER_NAMES = ("publisher", "unsigned", "othersigner", "changed", "expired", "notyetvalid",
                   "rogue", "rogueleaf", "another", "oldinstaller", "noversion", "nextpatch")


def with_version(program, numbers):
    """The program with another file and product version in its version resource."""
    at = program.find(FIXED_VERSION)
    if at < 0 or program.find(FIXED_VERSION, at + 1) >= 0:
        raise RuntimeError("the installer program has no single version resource")
    a, b, c, d = numbers
    packed = struct.pack("<IIII", (a << 16) | b, (c << 16) | d, (a << 16) | b, (c << 16) | d)
    return program[:at + 8] + packed + program[at + 24:]


def without_version(program):
    """The program with its version resource hidden: the resource directory names
    it with type 17 instead of 16 (RT_VERSION), so the system finds none."""
    data = bytearray(program)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from(
        "<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resources = struct.unpack_from("<I", data, directories + 2 * 8)[0]

    def offset(rva):
        table = optional + optional_size
        for i in range(sections):
            va, size, raw = struct.unpack_from("<III", data, table + i * 40 + 12)
            if va <= rva < va + size:
                return raw + rva - va
        raise RuntimeError("the installer program has no resource section")

    root = offset(resources)
    named, ids = struct.unpack_from("<HH", data, root + 12)
    entries = [root + 16 + 8 * (named + i) for i in range(ids)]
    types = [struct.unpack_from("<I", data, e)[0] for e in entries]
    if 16 not in types:
        raise RuntimeError("the installer program has no version resource")
    at = types.index(16)
    # The types stay in order: the loader searches them so.
    if at + 1 < len(types) and types[at + 1] <= 17:
        raise RuntimeError("the installer program has a resource of type 17")
    struct.pack_into("<I", data, entries[at], 17)
    return bytes(data)


def make_signed_installers():
    """The installers of the packages, made once per WORKDIR: the publisher's (every
    case not about the signature), and the signature cases'."""
    folder = os.path.join(WORKDIR, "sign")
    done = os.path.join(folder, "installers")
    if not all(os.path.exists(os.path.join(done, n + ".exe")) for n in INSTALLER_NAMES):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(done)
        with open(STUB, "rb") as f:
            program = f.read()
        at = program.find(MARKER)
        if at < 0:
            raise RuntimeError("the installer program has no marker")
        other_program = program[:at] + b"ANOTHER-PROGRAM-PAYLOAD" + program[at + len(MARKER):]
        another = os.path.join(folder, "another.exe")
        with open(another, "wb") as f:
            f.write(other_program)
        # The publisher's older installer, and a program of the publisher's without
        # a version.
        older = os.path.join(folder, "older.exe")
        with open(older, "wb") as f:
            f.write(with_version(program, (1, 0, 0, 0)))
        following = os.path.join(folder, "following.exe")
        with open(following, "wb") as f:
            f.write(with_version(program, (1, 0, 0, 2)))
        versionless = os.path.join(folder, "versionless.exe")
        with open(versionless, "wb") as f:
            f.write(without_version(program))
        root = make_root(folder, "root", "Kestrova Test Root")
        rogue = make_root(folder, "rogue", "Rogue Test Root")
        publisher = make_signer(folder, root, "publisher", "Kestrova Test Publisher", -1, 30)
        other = make_signer(folder, root, "other", "Someone Else", -1, 30)
        expired = make_signer(folder, root, "expired", "Kestrova Test Publisher", -10, -1)
        future = make_signer(folder, root, "future", "Kestrova Test Publisher", 10, 40)
        impostor = make_signer(folder, rogue, "impostor", "Kestrova Test Publisher", -1, 30)
        signed = sign(folder, STUB, publisher)
        at = signed.find(MARKER)
        changed = signed[:at] + b"J" + signed[at + 1:]  # one byte after signing
        made = {
            "publisher": signed,
            "unsigned": program,
            "othersigner": sign(folder, STUB, other),
            "changed": changed,
            "expired": sign(folder, STUB, expired),
            "notyetvalid": sign(folder, STUB, future),
            # The impostor's signature carries its own root, which nobody trusts.
            "rogue": sign(folder, STUB, impostor, os.path.join(folder, "rogue.pem")),
            # And one without it: its chain cannot even be completed.
            "rogueleaf": sign(folder, STUB, impostor),
            "another": sign(folder, another, other),
            "oldinstaller": sign(folder, older, publisher),
            "noversion": sign(folder, versionless, publisher),
            "nextpatch": sign(folder, following, publisher),
        }
        for name, data in made.items():
            with open(os.path.join(done, name + ".exe"), "wb") as f:
                f.write(data)
        shutil.copyfile(os.path.join(folder, "root.pem"),
                        os.path.join(WORKDIR, "codesign-root.pem"))
        with open(publisher[0]) as f:
            pem = f.read()
        der = base64.b64decode("".join(
            line for line in pem.splitlines() if line and not line.startswith("-----")))
        with open(os.path.join(WORKDIR, "publisher.sha256"), "w") as f:
            f.write(hashlib.sha256(der).hexdigest() + "\n")
    for name in os.listdir(done):
        with open(os.path.join(done, name), "rb") as f:
            SIGNED[name[:-4]] = f.read()


def start(tls):
    server = Server(("127.0.0.1", 0), Handler)
    if tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(*tls)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def watch(listener):
    """Stops the server when the test's watch connection closes, or when none comes."""
    listener.settimeout(WATCH_LIMIT)
    try:
        conn, _ = listener.accept()
    except OSError:
        _stop.set()
        return
    listener.close()
    conn.settimeout(None)
    try:
        while conn.recv(64):
            pass
    except OSError:
        pass
    _stop.set()


def silent(listener):
    """Accepts connections and never answers: not even a TLS handshake."""
    held = []
    while not _stop.is_set():
        try:
            conn, _ = listener.accept()
            held.append(conn)
        except OSError:
            return


def main():
    if STUB:
        make_signed_installers()
    trusted = make_cert("trusted")
    untrusted = make_cert("untrusted")
    servers = [start(None), start(trusted), start(untrusted)]
    PORTS["http"] = servers[0].server_address[1]
    PORTS["https"] = servers[1].server_address[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    threading.Thread(target=watch, args=(listener,), daemon=True).start()
    quiet = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    quiet.bind(("127.0.0.1", 0))
    quiet.listen(16)
    threading.Thread(target=silent, args=(quiet,), daemon=True).start()
    ports = [s.server_address[1] for s in servers] + [listener.getsockname()[1],
                                                      quiet.getsockname()[1]]
    tmp = os.path.join(WORKDIR, "ports.tmp")
    with open(tmp, "w") as f:
        f.write(" ".join(str(p) for p in ports) + "\n")
    os.replace(tmp, os.path.join(WORKDIR, "ports.txt"))
    _stop.wait(LIFETIME_LIMIT)
    time.sleep(0.2)  # let the answer to /quit leave
    for s in servers:
        s.shutdown()


if __name__ == "__main__":
    main()
