"""velm with its token in the system keyring, against the emulator. On Linux the keyring is the
Secret Service on a private session bus: gnome-keyring unlocked, then locked, a bus where nothing
serves it, no bus at all, and a peer that takes the name and never answers. Under wine it is the
Credential Manager. The token never reaches an output stream, a trace or any file but the store
chosen for it, and a keyring that cannot be used fails the command with its reason, in time,
with nothing written to either store."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import WINDOWS, VelmTestCase

PASSWORD = "correct horse battery staple"
SCHEMA = "org.velmora.Velm.AccessToken"
PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "secret_service_peer.py")
# The peer needs Debian's python3-dbus; the python3 first on PATH may not have Debian's modules.
DEBIAN_PYTHON = "/usr/bin/python3"
# No <servicedir>: a bus that could start services would start a keyring of its own.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={directory}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
# The deadline of every keyring call, and what starting velm and signing in may add to it.
DEADLINE_SECONDS = 3
START_ALLOWANCE_SECONDS = 1.5
AVOID_KEYRING = "; sign in without --keyring, or set VELMORA_ACCESS_TOKEN\n"


def tools_missing():
    needed = ["dbus-daemon", "gnome-keyring-daemon", DEBIAN_PYTHON]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if not missing:
        probe = subprocess.run([DEBIAN_PYTHON, "-c", "import dbus"], capture_output=True)
        if probe.returncode != 0:
            missing.append("python3-dbus")
    return missing


def encodings(token):
    """The token and the forms a careless program might print it in."""
    raw = token.encode()
    return [token, base64.b64encode(raw).decode(), base64.urlsafe_b64encode(raw).decode()]


class KeyringTestCase(VelmTestCase):
    """A user to sign in as, and velm run in the keyring's session."""

    def setUp(self):
        super().setUp()
        self.user = self.new_user(password=PASSWORD)

    def session_environment(self):
        return {}

    def kvelm(self, *args, stdin=None, env=None):
        environment = self.session_environment()
        environment.update(env or {})
        return self.velm(*args, stdin=stdin, env=environment)

    def login(self, *extra):
        return self.kvelm("auth", "login", "--email", self.user["user"]["email"],
                          "--password-stdin", "--quiet", *extra, stdin=PASSWORD + "\n")

    def read_config(self, name):
        """The bytes of a file of the configuration directory, None when there is none."""
        path = os.path.join(self.config_dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as file:
            return file.read()

    def issued_tokens(self):
        return list(self.emulator.stored("tokens"))


class SecretServiceCase(KeyringTestCase):
    """The Secret Service on a private session bus, for tests that need one."""

    use_https = False

    @classmethod
    def setUpClass(cls):
        missing = tools_missing()
        if missing:
            # scripts/deps.sh installs them; a machine without them cannot run this suite.
            raise RuntimeError("the keyring tests need " + ", ".join(missing))
        super().setUpClass()

    def setUp(self):
        super().setUp()
        self.processes = []
        self.runtime_dir = os.path.join(self.sandbox, "runtime")
        self.keyring_data = os.path.join(self.sandbox, "keyring-data")
        for directory in (self.runtime_dir, self.keyring_data):
            os.makedirs(directory, mode=0o700)
        self.bus_address = None

    def tearDown(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            for stream in (process.stdin, process.stdout):
                if stream:
                    stream.close()
        super().tearDown()

    # --- the private session ------------------------------------------------------------

    def session_environment(self):
        env = {"XDG_RUNTIME_DIR": self.runtime_dir, "DISPLAY": None,
               "XDG_DATA_HOME": self.keyring_data, "DBUS_SESSION_BUS_ADDRESS": self.bus_address}
        return env

    def start_bus(self):
        directory = tempfile.mkdtemp(prefix="velm-bus-", dir=self.sandbox)
        config = os.path.join(directory, "bus.conf")
        with open(config, "w") as file:
            file.write(BUS_CONFIG.format(directory=directory))
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                                "--print-address=1"], stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(bus)
        self.bus_address = bus.stdout.readline().decode().strip()
        self.assertTrue(self.bus_address, "dbus-daemon printed no address")

    def helper_environment(self):
        env = dict(os.environ, HOME=self.home, **{
            key: value for key, value in self.session_environment().items() if value is not None})
        env.pop("DISPLAY", None)
        return env

    def peer(self, *args):
        completed = subprocess.run([DEBIAN_PYTHON, PEER, *args], env=self.helper_environment(),
                                   capture_output=True, timeout=30)
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        return completed.stdout.decode()

    def start_keyring(self):
        """gnome-keyring with a login collection, unlocked by the password on its stdin."""
        self.start_bus()
        daemon = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=self.helper_environment())
        daemon.stdin.write(b"keyring password\n")
        daemon.stdin.close()
        self.processes.append(daemon)
        self.peer("wait")

    def start_silent_peer(self):
        self.start_bus()
        peer = subprocess.Popen([DEBIAN_PYTHON, PEER, "silent"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, env=self.helper_environment())
        self.processes.append(peer)
        self.assertEqual(peer.stdout.readline(), b"ready\n")

    def keyring_items(self):
        return json.loads(self.peer("items", SCHEMA))

    # --- files --------------------------------------------------------------------------

    def file_tokens(self):
        credentials = self.read_config("credentials.json")
        return json.loads(credentials) if credentials is not None else {}

    def token_store(self):
        profiles = json.loads(self.read_config("profiles.json"))
        return profiles["profiles"][0].get("tokenStore")


@unittest.skipIf(WINDOWS, "the Secret Service is the Linux keyring")
class SecretServiceKeyringTest(SecretServiceCase):
    def test_tokens_move_between_keyring_and_file_and_never_sit_in_both(self):
        self.start_keyring()
        signed_in = self.login("--keyring")
        self.assertEqual(signed_in.status, 0, signed_in)
        keyring_token = self.issued_tokens()[-1]
        [item] = self.keyring_items()
        self.assertEqual(item["attributes"], {"profile": "default", "server": self.emulator.origin,
                                              "xdg:schema": SCHEMA})
        self.assertEqual(item["secret"], keyring_token)
        self.assertEqual(self.token_store(), "keyring")
        # credentials.json was never needed, so it was never written.
        self.assertIsNone(self.read_config("credentials.json"))

        # A command that sends the token, with its trace.
        listed = self.kvelm("workspace", "list", "--quiet", env={"VELM_DEBUG": "1"})
        self.assertEqual(listed.status, 0, listed)
        self.assertIn(self.user["workspaceId"], listed.stdout)
        self.assertIn("velm debug: ", listed.stderr)

        status = self.kvelm("auth", "status", "--output", "json")
        self.assertEqual((status.status, json.loads(status.stdout)),
                         (0, {"accepted": True, "profile": "default",
                              "server": self.emulator.origin, "tokenSource": "keyring"}))
        table = self.kvelm("auth", "status")
        self.assertEqual(table.stdout.splitlines()[1].split(),
                         ["default", self.emulator.origin, "keyring", "yes"])

        logged_out = self.kvelm("auth", "logout")
        self.assertEqual(logged_out.stdout, "Logged out from profile default\n")
        self.assertEqual(self.keyring_items(), [])
        self.assertIsNone(self.token_store())
        none = self.kvelm("auth", "status", "--quiet")
        self.assertEqual((none.status, none.stdout), (3, "none\n"))

        # Back to the file, to the keyring, and to the file again.
        self.assertEqual(self.login().status, 0)
        file_token = self.issued_tokens()[-1]
        self.assertEqual(self.file_tokens(), {"default": file_token})
        self.assertEqual(self.keyring_items(), [])
        self.assertEqual(self.login("--keyring").status, 0)
        second_keyring_token = self.issued_tokens()[-1]
        self.assertEqual(self.file_tokens(), {})
        self.assertEqual([item["secret"] for item in self.keyring_items()], [second_keyring_token])
        for token in (keyring_token, file_token, second_keyring_token):
            self.assertNotIn(token.encode(), self.read_config("credentials.json"))
        self.assertEqual(self.login().status, 0)
        self.assertEqual(self.keyring_items(), [])
        self.assertIsNone(self.token_store())
        self.assertEqual(self.kvelm("auth", "status", "--quiet").stdout, "file\n")

        secrets = [PASSWORD]
        for token in (keyring_token, second_keyring_token):
            secrets += encodings(token)
        self.assert_no_secrets(*secrets)

    def test_an_unusable_keyring_fails_in_time_with_its_reason_and_writes_nothing(self):
        # Each case prepares the session, and for "whoami" a profile whose token lives in the
        # keyring; then signing in to the keyring and using its token must both fail.
        cases = [
            ("no session bus", lambda whoami: self.keyring_profile_on_file(whoami),
             "velm: no system keyring is available: "),
            ("a bus where nothing serves the keyring", self.bus_without_keyring,
             "velm: no system keyring is available: The name org.freedesktop.secrets was not "
             "provided by any .service files" + AVOID_KEYRING),
            ("a locked keyring", self.locked_keyring,
             "velm: the system keyring is locked (unlock it first)" + AVOID_KEYRING),
            ("a keyring that never answers", self.silent_keyring,
             "velm: the system keyring did not answer within 3 seconds" + AVOID_KEYRING),
        ]
        for name, prepare, message in cases:
            for whoami in (False, True):
                with self.subTest(name, command="whoami" if whoami else "login --keyring"):
                    self.begin_case()
                    prepare(whoami)
                    files_before = (self.read_config("profiles.json"),
                                    self.read_config("credentials.json"))
                    items_before = self.keyring_items() if prepare == self.locked_keyring else None
                    started = time.monotonic()
                    result = self.kvelm("auth", "whoami") if whoami else self.login("--keyring")
                    elapsed = time.monotonic() - started
                    self.assertEqual(result.status, 1, result)
                    self.assertTrue(result.stderr.startswith(message), result.stderr)
                    self.assertTrue(result.stderr.endswith(AVOID_KEYRING), result.stderr)
                    self.assertLess(elapsed, DEADLINE_SECONDS + START_ALLOWANCE_SECONDS)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual((self.read_config("profiles.json"),
                                      self.read_config("credentials.json")), files_before)
                    if items_before is not None:
                        self.assertEqual(self.keyring_items(), items_before)
                    self.assert_no_secrets(PASSWORD, *self.all_token_forms())

    def begin_case(self):
        """A new sandbox, emulator state and session for one case of a table."""
        self.tearDown()
        self.setUp()

    def all_token_forms(self):
        return [form for token in self.issued_tokens() for form in encodings(token)]

    def keyring_profile_on_file(self, wanted):
        """A profile whose token lives in the keyring, signed in while the keyring worked."""
        if not wanted:
            return
        os.makedirs(self.config_dir, exist_ok=True)
        with open(os.path.join(self.config_dir, "profiles.json"), "w") as file:
            json.dump({"activeProfile": "default", "profiles": [
                {"name": "default", "serverUrl": self.emulator.origin, "tokenStore": "keyring",
                 "workspaceId": None}]}, file, indent=2)

    def bus_without_keyring(self, whoami):
        self.start_bus()
        self.keyring_profile_on_file(whoami)

    def silent_keyring(self, whoami):
        self.start_silent_peer()
        self.keyring_profile_on_file(whoami)

    def locked_keyring(self, whoami):
        self.start_keyring()
        if whoami:
            # Only an item that exists can be found locked.
            self.assertEqual(self.login("--keyring").status, 0)
        self.peer("lock")


@unittest.skipUnless(WINDOWS, "the Credential Manager is the Windows keyring")
class CredentialManagerKeyringTest(KeyringTestCase):
    def profiles(self):
        return json.loads(self.read_config("profiles.json"))

    def test_tokens_move_between_the_credential_manager_and_the_file(self):
        self.assertEqual(self.login("--keyring").status, 0)
        keyring_token = self.issued_tokens()[-1]
        self.assertEqual(self.profiles()["profiles"][0]["tokenStore"], "keyring")
        self.assertNotIn(keyring_token.encode(), self.read_config("credentials.json") or b"")

        whoami = self.velm("auth", "whoami", "--quiet")
        self.assertEqual((whoami.status, whoami.stdout), (0, self.user["user"]["id"] + "\n"))
        status = self.velm("auth", "status", "--output", "json")
        self.assertEqual(json.loads(status.stdout),
                         {"accepted": True, "profile": "default", "server": self.emulator.origin,
                          "tokenSource": "keyring"})

        self.assertEqual(self.velm("auth", "logout").status, 0)
        self.assertNotIn("tokenStore", self.profiles()["profiles"][0])
        none = self.velm("auth", "status", "--quiet")
        self.assertEqual((none.status, none.stdout), (3, "none\n"))

        # To the keyring and back to the file: the credential goes with the token.
        self.assertEqual(self.login("--keyring").status, 0)
        second_token = self.issued_tokens()[-1]
        self.assertEqual(json.loads(self.read_config("credentials.json")), {})
        self.assertEqual(self.login().status, 0)
        file_token = self.issued_tokens()[-1]
        self.assertEqual(json.loads(self.read_config("credentials.json")), {"default": file_token})
        # Marked by hand as kept in the keyring, the profile finds nothing there any more.
        profiles = self.profiles()
        profiles["profiles"][0]["tokenStore"] = "keyring"
        with open(os.path.join(self.config_dir, "profiles.json"), "w") as file:
            json.dump(profiles, file)
        gone = self.velm("auth", "whoami")
        self.assertEqual((gone.status, gone.stderr),
                         (2, "velm: not authenticated; run 'velm auth login'\n"))

        self.assert_no_secrets(PASSWORD, *encodings(keyring_token), *encodings(second_token))

    def test_a_token_longer_than_the_credential_manager_keeps_is_refused(self):
        user = self.user["user"]
        self.emulator.add_fault(path="/api/v1/user/login", method="POST", status=200, body={
            "id": user["id"], "name": user["name"], "email": user["email"],
            "handle": user["handle"], "velmora-token": "t" * 2561})
        result = self.login("--keyring")
        self.assertEqual(result.status, 1, result)
        self.assertEqual(result.stderr,
                         "velm: the token is 2561 bytes long, more than the 2560 the Windows "
                         "Credential Manager keeps" + AVOID_KEYRING)
        self.assertIsNone(self.read_config("profiles.json"))
        self.assertIsNone(self.read_config("credentials.json"))
