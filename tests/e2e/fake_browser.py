#!/usr/bin/env python3
"""Stands in for the browser during end-to-end tests (set as VELM_BROWSER).

It appends the address it was given to $VELM_E2E_BROWSER_LOG and, when $VELM_E2E_APPROVE_EMAIL
is set, approves the sign-in for that user through the emulator's control API, as a user
clicking "approve" on the login page would. $VELM_E2E_BROWSER_EXIT sets its exit status."""

import json
import os
import ssl
import sys
import urllib.parse
import urllib.request


def authorization_code(address):
    fragment = urllib.parse.urlsplit(address).fragment  # "/cli-auth?authorizationCode=..."
    query = fragment.partition("?")[2]
    return urllib.parse.parse_qs(query).get("authorizationCode", [None])[0]


def approve(address, email):
    body = {"email": email}
    code = authorization_code(address)
    if code:
        body["authorizationCode"] = code
    request = urllib.request.Request(
        os.environ["VELM_E2E_CONTROL_URL"] + "/__emulator/approve",
        data=json.dumps(body).encode("utf-8"),
        method="POST",
        headers={"Content-Type": "application/json"},
    )
    ca_file = os.environ.get("VELM_E2E_CA_FILE")
    context = ssl.create_default_context(cafile=ca_file) if ca_file else None
    urllib.request.urlopen(request, context=context, timeout=10).read()


def main():
    address = sys.argv[1] if len(sys.argv) > 1 else ""
    log = os.environ.get("VELM_E2E_BROWSER_LOG")
    if log:
        with open(log, "a") as stream:
            stream.write(address + "\n")
    email = os.environ.get("VELM_E2E_APPROVE_EMAIL")
    if email:
        approve(address, email)
    return int(os.environ.get("VELM_E2E_BROWSER_EXIT", "0"))


if __name__ == "__main__":
    sys.exit(main())
