"""A throw-away certificate authority and a server certificate for the local emulator.

The certificate names both "localhost" and 127.0.0.1, so either origin verifies. velm is told
to trust the authority through SSL_CERT_FILE. Usage: python3 certificates.py DIR"""

import os
import subprocess
import sys

CA_FILE = "ca.pem"
CERT_FILE = "server.pem"
KEY_FILE = "server-key.pem"

_EXTENSIONS = """\
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1, IP:::1
"""


def _openssl(*args, cwd):
    subprocess.run(
        ["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE
    )


def make_certificates(directory):
    """Creates the authority and the server certificate in `directory` unless they exist there
    already, and returns the paths (ca, certificate, key)."""
    paths = tuple(os.path.join(directory, name) for name in (CA_FILE, CERT_FILE, KEY_FILE))
    if all(os.path.exists(path) for path in paths):
        return paths
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "server.ext"), "w") as extensions:
        extensions.write(_EXTENSIONS)
    _openssl(
        "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-subj", "/CN=velm e2e test CA", "-keyout", "ca-key.pem", "-out", CA_FILE,
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign",
        cwd=directory,
    )
    _openssl(
        "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", KEY_FILE, "-out", "server.csr",
        cwd=directory,
    )
    _openssl(
        "x509", "-req", "-in", "server.csr", "-CA", CA_FILE, "-CAkey", "ca-key.pem",
        "-CAcreateserial", "-days", "2", "-sha256", "-extfile", "server.ext", "-out", CERT_FILE,
        cwd=directory,
    )
    return paths


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: certificates.py DIR")
    print("\n".join(make_certificates(sys.argv[1])))
