"""Looks at and plays the Secret Service on the session bus named by DBUS_SESSION_BUS_ADDRESS,
for the keyring tests. Needs Debian's python3-dbus, so it runs under /usr/bin/python3 whatever
python3 runs the tests.

  secret_service_peer.py wait           waits until something owns org.freedesktop.secrets
  secret_service_peer.py items SCHEMA   prints the items of SCHEMA as JSON: attributes, locked,
                                        and the secret (null while locked)
  secret_service_peer.py lock           locks every collection
  secret_service_peer.py silent         owns org.freedesktop.secrets and never answers a call;
                                        prints "ready" once it owns the name"""

import json
import sys
import time

import dbus

NAME = "org.freedesktop.secrets"
PATH = "/org/freedesktop/secrets"


def service(bus):
    return dbus.Interface(bus.get_object(NAME, PATH), "org.freedesktop.Secret.Service")


def wait(bus):
    deadline = time.monotonic() + 20
    while not bus.name_has_owner(NAME):
        if time.monotonic() > deadline:
            sys.exit("nothing owns " + NAME)
        time.sleep(0.05)


def items(bus, schema):
    secrets = service(bus)
    _, session = secrets.OpenSession("plain", dbus.String("", variant_level=1))
    unlocked, locked = secrets.SearchItems({"xdg:schema": schema})
    found = []
    for path in list(unlocked) + list(locked):
        item = bus.get_object(NAME, path)
        properties = dbus.Interface(item, "org.freedesktop.DBus.Properties")
        secret = None
        if path in unlocked:
            value = dbus.Interface(item, "org.freedesktop.Secret.Item").GetSecret(session)
            secret = bytes(value[2]).decode()
        attributes = properties.Get("org.freedesktop.Secret.Item", "Attributes")
        found.append({"attributes": {str(k): str(v) for k, v in attributes.items()},
                      "locked": path in locked, "secret": secret})
    print(json.dumps(found))


def lock(bus):
    collections = dbus.Interface(bus.get_object(NAME, PATH), "org.freedesktop.DBus.Properties").Get(
        "org.freedesktop.Secret.Service", "Collections")
    service(bus).Lock(collections)


def silent(bus):
    # Without a main loop nothing reads the calls: they wait in the socket, unanswered.
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != \
            dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit("cannot own " + NAME)
    print("ready", flush=True)
    sys.stdin.read()


def main():
    bus = dbus.SessionBus()
    command = sys.argv[1]
    if command == "wait":
        wait(bus)
    elif command == "items":
        items(bus, sys.argv[2])
    elif command == "lock":
        lock(bus)
    elif command == "silent":
        silent(bus)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
