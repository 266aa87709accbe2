"""`velm update check` against the emulator's release manifest: newer, same and older releases,
broken manifests, failing and unreachable release servers. Nothing but the manifest is fetched."""

import json
import unittest

from harness import WINDOWS, VelmTestCase
from test_velm_status import closed_port_origin

DIGEST = "0123456789abcdef" * 4
# The client picks the artifact of the platform it was built for.
OWN_OS, OTHER_OS = ("windows", "linux") if WINDOWS else ("linux", "windows")
PLATFORM = OWN_OS + "-amd64"
DOWNLOAD = "https://downloads.velmora.test/velm-%s.zip" % PLATFORM
TABLE_HEADER = "CURRENT  LATEST  UPDATE AVAILABLE  %-*sPUBLISHED   \n" % (len(PLATFORM) + 2, "PLATFORM")


def table_row(version, available):
    return "0.1.1    %s   %-18s%s  2026-11-30  \n" % (version, available, PLATFORM)


def manifest(version, **chosen):
    """A manifest listing the other platform's build first, then this client's build with
    `chosen` changes."""
    own = dict({"os": OWN_OS, "arch": "amd64", "url": DOWNLOAD, "sha256": DIGEST}, **chosen)
    other = dict(own, os=OTHER_OS, url="https://downloads.velmora.test/velm-other")
    return {"version": version, "publishedAt": "2026-11-30", "artifacts": [other, own]}


class UpdateCheckTest(VelmTestCase):
    def check(self, *extra, env=None):
        return self.velm("update", "check", *extra, env=env)

    def assertOutcome(self, result, status, stdout, stderr):
        self.assertEqual((result.status, result.stdout, result.stderr), (status, stdout, stderr))

    def test_newer_release_shows_the_download_and_its_digest(self):
        self.emulator.publish_release(manifest("0.2.0"))
        self.assertOutcome(
            self.check(), 0,
            TABLE_HEADER
            + table_row("0.2.0", "yes")
            + "\nDownload: %s\nSHA-256: %s\n" % (DOWNLOAD, DIGEST),
            "",
        )
        (request,) = self.emulator.requests()
        self.assertEqual((request["method"], request["path"]), ("GET", "/velm/latest.json"))
        self.assertEqual(request["headers"]["Accept"], "application/json")

    def test_same_and_older_releases_offer_no_update(self):
        for version in ("0.1.1", "0.1.0"):
            with self.subTest(version=version):
                self.emulator.publish_release(manifest(version))
                self.assertOutcome(self.check(), 0, TABLE_HEADER + table_row(version, "no"), "")
        self.emulator.publish_release(manifest("0.1.1+build.9"))
        report = json.loads(self.check("--output", "json").stdout)
        self.assertEqual((report["latestVersion"], report["updateAvailable"]),
                         ("0.1.1+build.9", False))

    def test_quiet_and_json_forms(self):
        self.emulator.publish_release(manifest("0.2.0", signatureUrl="https://downloads.velmora.test/s"))
        self.assertOutcome(self.check("--quiet"), 0, "0.2.0\n", "")
        report = self.check("--output", "json", "--quiet")
        self.assertEqual((report.status, report.stderr), (0, ""))
        self.assertEqual(
            report.stdout,
            '{"artifact":{"arch":"amd64","os":"%s","sbomUrl":"","sha256":"%s",'
            '"signatureUrl":"https://downloads.velmora.test/s","url":"%s"},'
            '"currentVersion":"0.1.1","latestVersion":"0.2.0","publishedAt":"2026-11-30",'
            '"updateAvailable":true}\n' % (OWN_OS, DIGEST, DOWNLOAD),
        )

    def test_broken_manifests_are_refused_with_their_reason(self):
        prefix = "velm: Velm release manifest "
        no_own_build = manifest("0.2.0")
        no_own_build["artifacts"].pop()
        cases = [
            ("not JSON", {"raw_body": "<html>"},
             "velm: Velm release server returned an invalid manifest\n"),
            ("empty", {"raw_body": ""}, "velm: Velm release server returned an invalid manifest\n"),
            ("no version", {"manifest": {"publishedAt": "x", "artifacts": []}},
             prefix + "is missing version\n"),
            ("no artifacts", {"manifest": {"version": "0.2.0", "publishedAt": "x"}},
             prefix + "is missing artifacts\n"),
            ("no build for this platform", {"manifest": no_own_build},
             prefix + "has no artifact for %s\n" % PLATFORM),
            ("plain HTTP download", {"manifest": manifest("0.2.0", url="http://d.test/velm")},
             prefix + "artifact URL must use HTTPS\n"),
            ("plain HTTP SBOM", {"manifest": manifest("0.2.0", sbomUrl="http://d.test/sbom")},
             prefix + "SBOM URL must use HTTPS\n"),
            ("upper-case digest", {"manifest": manifest("0.2.0", sha256=DIGEST.upper())},
             prefix + "contains an invalid SHA-256 digest\n"),
            ("two-part version", {"manifest": manifest("0.2")},
             prefix + "contains an invalid semantic version\n"),
        ]
        for name, release, stderr in cases:
            with self.subTest(name):
                self.emulator.publish_release(**release)
                self.assertOutcome(self.check(), 1, "", stderr)

    def test_broken_manifest_in_json_mode(self):
        self.emulator.publish_release(manifest("0.2.0", sha256="abc"))
        self.assertOutcome(
            self.check("--output", "json"), 1, "",
            '{"code":"INTERNAL_ERROR","httpStatus":null,'
            '"message":"Velm release manifest contains an invalid SHA-256 digest"}\n',
        )

    def test_failing_release_server(self):
        self.emulator.publish_release(raw_body="down", status=503)
        self.assertOutcome(self.check(), 1, "", "velm: Velm release server returned HTTP 503\n")
        self.emulator.control("DELETE", "/release")
        self.assertOutcome(self.check(), 5, "", "velm: Velm release server returned HTTP 404\n")
        origin = closed_port_origin()
        self.assertOutcome(self.check("--release-server", origin), 1, "",
                           "velm: Velm release server returned HTTP 0 (connection refused by %s)\n"
                           % origin[len("https://"):])

    def test_manifest_path_option(self):
        self.emulator.publish_release(manifest("0.2.0"), path="/channels/beta.json")
        self.assertOutcome(self.check("--manifest-path", "/channels/beta.json", "--quiet"), 0,
                           "0.2.0\n", "")
        self.emulator.clear_requests()
        self.assertOutcome(self.check("--manifest-path", "channels/beta.json"), 2, "",
                           "velm: release manifest path must be an absolute HTTP path\n")
        self.assertOutcome(self.check("--manifest-path", "//evil.test/m.json"), 2, "",
                           "velm: HTTP request path must be server relative\n")
        self.assertEqual(self.emulator.requests(), [])

    def test_release_server_is_https_only_and_gets_no_credentials(self):
        token = self.new_user()["token"]
        self.emulator.publish_release(manifest("0.2.0"))
        secret_env = {"VELMORA_ACCESS_TOKEN": token}
        self.assertEqual(self.check("--quiet", env=secret_env).status, 0)
        (request,) = self.emulator.requests()
        for header in ("Authorization", "velmora-token", "velmora-workspace-id"):
            self.assertNotIn(header, request["headers"])
        plain = self.check("--release-server", "http://127.0.0.1:9",
                           env=dict(secret_env, VELMORA_ALLOW_INSECURE_HTTP="1"))
        self.assertOutcome(plain, 2, "", "velm: Velmora server URL must use HTTPS\n")
        closed = closed_port_origin()
        self.assertOutcome(self.check(env={"VELM_RELEASE_SERVER_URL": closed}), 1, "",
                           "velm: Velm release server returned HTTP 0 (connection refused by %s)\n"
                           % closed[len("https://"):])
        self.assert_no_secrets(token)


if __name__ == "__main__":
    unittest.main()
