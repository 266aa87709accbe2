"""Tests of the service emulator itself, over HTTPS with the throw-away CA, so that velm's
end-to-end tests run against a peer that speaks the service's API."""

import base64
import hashlib
import http.client
import json
import os
import secrets
import socket
import subprocess
import sys
import time
import unittest
import urllib.error
import urllib.request
import zlib

from harness import FAKE_BROWSER, EmulatorTestCase, VelmTestCase
from record_shapes import shape_errors


def pkce_pair():
    verifier = base64.urlsafe_b64encode(secrets.token_bytes(32)).decode().rstrip("=")
    challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).decode()
    return verifier, challenge.rstrip("=")


class ServiceTestCase(EmulatorTestCase):
    def assertShape(self, reply, record, status=200):
        self.assertEqual(reply.status, status, reply)
        self.assertEqual(shape_errors(reply.json, record), [])
        return reply.json

    def assertError(self, reply, status, message_part=""):
        self.assertEqual(reply.status, status, reply)
        self.assertIsInstance(reply.json, dict, reply)
        self.assertIsInstance(reply.json.get("message"), str, reply)
        self.assertIn(message_part, reply.json["message"])


class SignInTest(ServiceTestCase):
    def test_signup_then_login_gives_a_working_token(self):
        signup = self.emulator.api(
            "POST", "/api/v1/user/signup",
            {"name": "Ada", "email": "ada@example.com", "handle": "ada", "password": "pw-1"},
        )
        session = self.assertShape(signup, "AuthSession", 201)
        login = self.emulator.api(
            "POST", "/api/v1/user/login", {"email": "ada@example.com", "password": "pw-1"}
        )
        logged_in = self.assertShape(login, "AuthSession")
        self.assertEqual(logged_in["id"], session["id"])
        self.assertNotEqual(logged_in["velmora-token"], session["velmora-token"])
        me = self.emulator.api("GET", "/api/v1/user/me", token=logged_in["velmora-token"])
        self.assertEqual(self.assertShape(me, "User")["handle"], "ada")
        self.assertNotIn("password", me.text)

    def test_sign_in_failures(self):
        self.emulator.create_user(email="ada@example.com", handle="ada", password="pw-1")
        cases = [
            ("wrong password", "/api/v1/user/login",
             {"email": "ada@example.com", "password": "nope"}, 401, "invalid email or password"),
            ("unknown email", "/api/v1/user/login",
             {"email": "bob@example.com", "password": "pw-1"}, 401, "invalid email or password"),
            ("missing password", "/api/v1/user/login", {"email": "ada@example.com"}, 400,
             "password is required"),
            ("email taken", "/api/v1/user/signup",
             {"name": "A", "email": "ADA@example.com", "handle": "ada2", "password": "x"}, 409,
             "email"),
            ("handle taken", "/api/v1/user/signup",
             {"name": "A", "email": "a2@example.com", "handle": "ada", "password": "x"}, 409,
             "handle"),
        ]
        for name, path, body, status, message in cases:
            with self.subTest(name):
                self.assertError(self.emulator.api("POST", path, body), status, message)

    def test_current_user_checks_the_token_headers(self):
        token = self.emulator.create_user()["token"]
        cases = [
            ("both headers", {"Authorization": "Bearer " + token, "velmora-token": token}, 200),
            ("bearer only", {"Authorization": "Bearer " + token}, 200),
            ("velmora-token only", {"velmora-token": token}, 200),
            ("no token", {}, 401),
            ("unknown token", {"Authorization": "Bearer vlm_unknown"}, 401),
            ("basic scheme", {"Authorization": "Basic " + token}, 401),
            ("tokens disagree", {"Authorization": "Bearer " + token, "velmora-token": "x"}, 401),
        ]
        for name, headers, status in cases:
            with self.subTest(name):
                reply = self.emulator.request("GET", "/api/v1/user/me", headers=headers)
                self.assertEqual(reply.status, status, reply)
                if status == 401:
                    self.assertError(reply, 401)

    def test_revoked_token_is_refused(self):
        token = self.emulator.create_user()["token"]
        self.emulator.control("POST", "/tokens/revoke", {"token": token})
        self.assertError(self.emulator.api("GET", "/api/v1/user/me", token=token), 401)

    def test_malformed_requests(self):
        token = self.emulator.create_user()["token"]
        auth = {"Authorization": "Bearer " + token}
        cases = [
            ("no content type", "POST", "/api/v1/user/login", b'{"email":"a"}', {}, 415),
            ("not JSON", "POST", "/api/v1/user/login", b"{email",
             {"Content-Type": "application/json"}, 400),
            ("JSON array", "POST", "/api/workspaces", b"[]",
             dict(auth, **{"Content-Type": "application/json"}), 400),
            ("unknown route", "GET", "/api/nothing-here", None, auth, 404),
            ("wrong method", "DELETE", "/api/v1/user/me", None, auth, 405),
        ]
        for name, method, path, raw, headers, status in cases:
            with self.subTest(name):
                reply = self.emulator.request(method, path, raw_body=raw, headers=headers)
                self.assertError(reply, status)


class WorkspaceTest(ServiceTestCase):
    def test_workspace_header_is_checked(self):
        ada = self.emulator.create_user()
        bob = self.emulator.create_user(name="Bob", email="bob@example.com", handle="bob")
        token = ada["token"]
        cases = [
            ("own workspace", ada["workspaceId"], 200),
            ("no header", None, 400),
            ("empty header", "", 400),
            ("unknown workspace", "no-such-workspace", 404),
            ("someone else's workspace", bob["workspaceId"], 403),
        ]
        for name, workspace, status in cases:
            with self.subTest(name):
                reply = self.emulator.api("GET", "/api/project", token=token, workspace=workspace)
                self.assertEqual(reply.status, status, reply)
                if status != 200:
                    self.assertError(reply, status)
        no_token = self.emulator.api("GET", "/api/project", workspace=ada["workspaceId"])
        self.assertError(no_token, 401)

    def test_list_create_and_rename(self):
        ada = self.emulator.create_user()
        listed = self.emulator.api("GET", "/api/workspaces", token=ada["token"])
        (personal,) = self.assertShape(listed, "[Workspace]")
        self.assertEqual((personal["id"], personal["personal"], personal["role"]),
                         (ada["workspaceId"], True, "OWNER"))
        made = self.emulator.api(
            "POST", "/api/workspaces", {"name": "Demo Space", "slug": None}, token=ada["token"]
        )
        workspace = self.assertShape(made, "Workspace", 201)
        self.assertEqual((workspace["slug"], workspace["personal"]), ("demo-space", False))
        again = {"name": "Other", "slug": "demo-space"}
        duplicate = self.emulator.api("POST", "/api/workspaces", again, token=ada["token"])
        self.assertError(duplicate, 409)
        renamed = self.emulator.api(
            "PATCH", "/api/workspaces/" + workspace["id"], {"name": "Renamed"}, token=ada["token"]
        )
        self.assertEqual(self.assertShape(renamed, "Workspace")["name"], "Renamed")

    def test_seeded_workspace_gets_members_through_the_control_api(self):
        ada = self.emulator.create_user()
        (seeded,) = self.emulator.seed("workspaces", [{"name": "Shared", "slug": "shared"}])
        before = self.emulator.api("GET", "/api/workspaces", token=ada["token"])
        self.assertEqual(len(before.json), 1)  # no members yet: only the personal workspace
        self.emulator.control("POST", "/workspace-members",
                              {"id": seeded["id"], "email": "ada@example.com", "role": "ADMIN"})
        listed = self.emulator.api("GET", "/api/workspaces", token=ada["token"])
        shared = [w for w in self.assertShape(listed, "[Workspace]") if w["slug"] == "shared"]
        self.assertEqual((shared[0]["role"], shared[0]["personal"]), ("ADMIN", False))

    def test_personal_workspace_avoids_a_taken_slug(self):
        ada = self.emulator.create_user()
        self.emulator.api("POST", "/api/workspaces", {"name": "B", "slug": "bob"},
                          token=ada["token"])
        bob = self.emulator.create_user(name="Bob", email="bob@example.com", handle="bob")
        listed = self.emulator.api("GET", "/api/workspaces", token=bob["token"])
        self.assertEqual([(w["id"], w["slug"]) for w in listed.json],
                         [(bob["workspaceId"], "bob-2")])

    def test_members_cannot_rename(self):
        ada = self.emulator.create_user()
        bob = self.emulator.create_user(name="Bob", email="bob@example.com", handle="bob")
        self.emulator.control(
            "POST", "/workspace-members",
            {"id": ada["workspaceId"], "email": "bob@example.com", "role": "MEMBER"},
        )
        path = "/api/workspaces/" + ada["workspaceId"]
        self.assertError(self.emulator.api("PATCH", path, {"name": "x"}, token=bob["token"]), 403)
        projects = self.emulator.api("GET", "/api/project", token=bob["token"],
                                     workspace=ada["workspaceId"])
        self.assertEqual(projects.status, 200)


class BrowserLoginTest(ServiceTestCase):
    def request_login(self, client_state="client-state"):
        verifier, challenge = pkce_pair()
        reply = self.emulator.api(
            "POST", "/api/v1/user/cli/login/request",
            {"state": client_state, "codeChallenge": challenge},
        )
        challenge_reply = self.assertShape(reply, "BrowserLoginChallenge")
        return challenge_reply["authorizationCode"], verifier

    def poll(self, code, verifier, client_state="client-state"):
        body = {"authorizationCode": code, "codeVerifier": verifier, "state": client_state}
        return self.emulator.api("POST", "/api/v1/user/cli/token", body)

    def test_request_approve_and_poll(self):
        ada = self.emulator.create_user()
        code, verifier = self.request_login()
        self.assertEqual(self.poll(code, verifier).json, {"status": "pending"})
        self.emulator.approve_browser_login("ada@example.com", code)
        session = self.assertShape(self.poll(code, verifier), "AuthSession")
        self.assertEqual(session["id"], ada["user"]["id"])
        me = self.emulator.api("GET", "/api/v1/user/me", token=session["velmora-token"])
        self.assertEqual(me.status, 200)
        self.assertError(self.poll(code, verifier), 400, "already used")

    def test_poll_checks_the_proof(self):
        self.emulator.create_user()
        code, verifier = self.request_login()
        other_verifier, _ = pkce_pair()
        self.emulator.approve_browser_login("ada@example.com", code)
        cases = [
            ("unknown code", "no-such-code", verifier, "client-state", "invalid authorization"),
            ("other verifier", code, other_verifier, "client-state", "code verifier"),
            ("other state", code, verifier, "other-state", "state"),
        ]
        for name, poll_code, poll_verifier, poll_state, message in cases:
            with self.subTest(name):
                self.assertError(self.poll(poll_code, poll_verifier, poll_state), 400, message)
        self.assertEqual(self.poll(code, verifier).status, 200)

    def test_denied_and_expired_logins(self):
        self.emulator.create_user()
        code, verifier = self.request_login()
        self.emulator.approve_browser_login("ada@example.com", code, deny=True)
        self.assertError(self.poll(code, verifier), 403, "denied")

        self.emulator.browser_login_settings(expiresInSeconds=1, pollIntervalSeconds=2)
        code, verifier = self.request_login()
        time.sleep(1.1)
        self.assertError(self.poll(code, verifier), 400, "expired")
        self.emulator.browser_login_settings(pendingAfterExpiry=True)
        self.assertEqual(self.poll(code, verifier).json, {"status": "pending"})

    def test_auto_approval_and_settings(self):
        self.emulator.create_user()
        self.emulator.browser_login_settings(autoApproveEmail="ada@example.com",
                                             pollIntervalSeconds=3)
        verifier, challenge = pkce_pair()
        reply = self.emulator.api("POST", "/api/v1/user/cli/login/request",
                                  {"state": "s", "codeChallenge": challenge})
        self.assertEqual(reply.json["pollIntervalSeconds"], 3)
        session = self.poll(reply.json["authorizationCode"], verifier, "s")
        self.assertShape(session, "AuthSession")

    def test_fake_browser_approves_through_the_control_api(self):
        self.emulator.create_user()
        code, verifier = self.request_login()
        address = "%s/#/cli-auth?authorizationCode=%s&state=client-state" % (
            self.emulator.origin, code
        )
        env = dict(os.environ, VELM_E2E_APPROVE_EMAIL="ada@example.com",
                   VELM_E2E_CONTROL_URL=self.emulator.origin,
                   VELM_E2E_CA_FILE=self.emulator.ca_file)
        env.pop("VELM_E2E_BROWSER_LOG", None)
        subprocess.run([sys.executable, FAKE_BROWSER, address], env=env, check=True, timeout=30)
        self.assertShape(self.poll(code, verifier), "AuthSession")


class FaultInjectionTest(ServiceTestCase):
    def test_status_fault_applies_to_the_next_matching_requests(self):
        self.emulator.add_fault(path="/", method="GET", status=503,
                                body={"message": "down for maintenance"}, count=2)
        self.assertError(self.emulator.request("POST", "/"), 405)  # other method: no fault
        self.assertError(self.emulator.request("GET", "/"), 503, "down for maintenance")
        self.assertError(self.emulator.request("GET", "/"), 503, "down for maintenance")
        self.assertEqual(self.emulator.request("GET", "/").status, 200)
        self.assertEqual(self.emulator.control("GET", "/faults"), [])

    def test_text_body_and_path_prefix(self):
        self.emulator.add_fault(pathPrefix="/api/", status=502, body="<html>bad gateway</html>")
        reply = self.emulator.request("GET", "/api/v1/user/me")
        self.assertEqual((reply.status, reply.text), (502, "<html>bad gateway</html>"))
        self.assertTrue(reply.headers["Content-Type"].startswith("text/plain"))

    def test_delay_outlasts_a_short_client_timeout(self):
        self.emulator.add_fault(path="/", delayMs=1500)
        request = urllib.request.Request(self.emulator.origin + "/")
        with self.assertRaises((socket.timeout, urllib.error.URLError)):
            urllib.request.urlopen(request, context=self.emulator._ssl, timeout=0.3).read()

    def test_dropped_connections(self):
        for drop, errors in (
            (True, (http.client.RemoteDisconnected, ConnectionError, urllib.error.URLError)),
            ("partial", (http.client.IncompleteRead,)),
        ):
            with self.subTest(drop=drop):
                self.emulator.add_fault(path="/", drop=drop)
                with self.assertRaises(errors):
                    self.emulator.request("GET", "/")
                self.assertEqual(self.emulator.request("GET", "/").status, 200)

    def test_encoded_replies_carry_the_same_document(self):
        plain = self.emulator.request("GET", "/").text
        for fault, decode in (
            ({"contentEncoding": "gzip"}, lambda raw: zlib.decompress(raw, 16 + zlib.MAX_WBITS)),
            ({"contentEncoding": "deflate"}, lambda raw: zlib.decompress(raw, -zlib.MAX_WBITS)),
            ({"chunked": True}, lambda raw: raw),
        ):
            with self.subTest(fault=fault):
                self.emulator.add_fault(path="/", **fault)
                connection = http.client.HTTPSConnection(
                    "127.0.0.1", self.emulator.port, context=self.emulator._ssl
                )
                connection.request("GET", "/")
                response = connection.getresponse()
                raw = response.read()
                connection.close()
                self.assertEqual(decode(raw).decode(), plain)
                if "contentEncoding" in fault:
                    self.assertEqual(response.getheader("Content-Encoding"),
                                     fault["contentEncoding"])
                else:
                    self.assertEqual(response.getheader("Transfer-Encoding"), "chunked")


class RequestLogTest(ServiceTestCase):
    def test_requests_are_recorded_with_headers_and_body(self):
        ada = self.emulator.create_user()
        self.emulator.api("POST", "/api/workspaces", {"name": "Logged"}, token=ada["token"],
                          headers={"User-Agent": "Velm/0.1.1"})
        self.emulator.request("GET", "/api/project?x=%2F1")
        log = self.emulator.requests()
        self.assertEqual([(r["method"], r["path"]) for r in log],
                         [("POST", "/api/workspaces"), ("GET", "/api/project?x=%2F1")])
        first = log[0]
        self.assertEqual(json.loads(first["body"]), {"name": "Logged"})
        self.assertEqual(first["headers"]["Authorization"], "Bearer " + ada["token"])
        self.assertEqual(first["headers"]["User-Agent"], "Velm/0.1.1")
        self.assertTrue(first["tls"])
        self.emulator.clear_requests()
        self.assertEqual(self.emulator.requests(), [])

    def test_keep_alive_connections_are_counted_once(self):
        before = self.emulator.stats()["connections"]
        connection = http.client.HTTPSConnection(
            "127.0.0.1", self.emulator.port, context=self.emulator._ssl
        )
        for _ in range(3):
            connection.request("GET", "/")
            self.assertEqual(connection.getresponse().read(), self.emulator.request("GET", "/").raw)
        connection.close()
        # three requests on one kept-alive connection, plus three single-use control requests
        self.assertEqual(self.emulator.stats()["connections"] - before, 1 + 3 + 1)


class StatusAndReleaseTest(ServiceTestCase):
    def test_root_answers_without_a_token(self):
        reply = self.emulator.request("GET", "/", headers={"Accept": "text/html, application/json"})
        self.assertEqual(reply.status, 200)

    def test_release_manifest(self):
        self.assertError(self.emulator.request("GET", "/velm/latest.json"), 404)
        manifest = {"version": "0.2.0", "publishedAt": "2026-01-01", "artifacts": []}
        self.emulator.publish_release(manifest)
        self.assertEqual(self.emulator.request("GET", "/velm/latest.json").json, manifest)
        self.emulator.publish_release(raw_body="not json", path="/custom/m.json", status=500)
        reply = self.emulator.request("GET", "/custom/m.json")
        self.assertEqual((reply.status, reply.text), (500, "not json"))
        self.assertEqual(self.emulator.request("GET", "/velm/latest.json").status, 404)


class FamilyTestCase(ServiceTestCase):
    def setUp(self):
        super().setUp()
        self.ada = self.emulator.create_user()
        self.token = self.ada["token"]
        self.workspace = self.ada["workspaceId"]

    def call(self, method, path, body=None, workspace=True):
        return self.emulator.api(method, path, body, token=self.token,
                                 workspace=self.workspace if workspace else None)


class OrganizationTest(FamilyTestCase):
    def test_organizations_teams_and_members(self):
        self.emulator.create_user(name="Bob", email="bob@example.com", handle="bob")
        made = self.call("POST", "/api/organizations", {"name": "Acme", "slug": None}, False)
        org = self.assertShape(made, "Organization", 201)
        base = "/api/organizations/" + org["id"]
        self.assertShape(self.call("GET", "/api/organizations", workspace=False), "[Organization]")
        self.assertShape(self.call("PATCH", base, {"name": "Acme Inc"}, False), "Organization")
        team = self.assertShape(
            self.call("POST", base + "/teams", {"name": "Core", "slug": "core"}, False), "Team", 201
        )
        teams = base + "/teams/"
        self.assertError(self.call("POST", base + "/teams", {"name": "X", "slug": "core"}), 409)
        self.assertShape(self.call("PUT", teams + team["id"], {"name": "Core 2"}), "Team")
        member = self.assertShape(
            self.call("POST", teams + team["id"] + "/members", {"email": "bob@example.com"}),
            "TeamMember", 201,
        )
        self.assertEqual(self.call("GET", teams + team["id"]).json["memberCount"], 1)
        self.assertShape(self.call("GET", teams + team["id"] + "/members"), "[TeamMember]")
        self.assertError(self.call("POST", teams + team["id"] + "/members",
                                   {"email": "nobody@example.com"}), 404)
        removal = self.call("DELETE", teams + team["id"] + "/members/" + member["userId"])
        self.assertEqual((removal.status, removal.text), (204, ""))
        self.assertError(self.call("GET", "/api/organizations/unknown"), 404)


class AccessControlTest(FamilyTestCase):
    def test_roles_grants_and_decisions(self):
        org = self.ada["organizationId"]
        base = "/api/organizations/%s/authorization" % org
        catalog = self.assertShape(self.call("GET", "/api/authorization/catalog"),
                                   "AuthorizationCatalog")
        self.assertIn("PROJECT", catalog["resourceTypes"])
        draft = {"name": "Deployer", "description": "deploys", "permissions": ["pipeline.run"],
                 "assignableScopeTypes": ["PROJECT"], "expectedVersion": None}
        preview = self.assertShape(self.call("POST", base + "/roles/preview", draft), "RolePreview")
        self.assertEqual(preview["derivedPermissions"], ["pipeline.read"])
        role = self.assertShape(self.call("POST", base + "/roles", draft), "Role", 201)
        stale = dict(draft, expectedVersion=7)
        self.assertError(self.call("PUT", base + "/roles/" + role["id"], stale), 409)
        self.assertShape(self.call("GET", base + "/roles"), "[Role]")
        grant_draft = {"principalType": "USER", "principalId": self.ada["user"]["id"],
                       "roleId": role["id"], "scopeType": "PROJECT", "scopeId": "p1",
                       "expiresAt": None, "expectedRevision": None}
        grant = self.assertShape(self.call("POST", base + "/grants", grant_draft), "Grant", 201)
        query = "?permission=pipeline.read&resourceType=PROJECT&resourceId=p1"
        decision = self.assertShape(self.call("GET", "/api/authorization/decision" + query),
                                    "AuthorizationDecision")
        self.assertTrue(decision["allowed"])
        self.assertEqual(decision["implicationPath"], ["pipeline.run", "pipeline.read"])
        effective = self.call("GET", base + "/grants/effective?principalType=USER&principalId=%s"
                              "&resourceType=PROJECT&resourceId=p1" % self.ada["user"]["id"])
        self.assertShape(effective, "EffectivePermissions")
        stale_grant = dict(grant_draft, expectedRevision=9)
        self.assertError(self.call("PUT", base + "/grants/" + grant["id"], stale_grant), 412)
        self.assertEqual(self.call("DELETE", base + "/grants/" + grant["id"]).status, 204)
        denied = self.call("GET", "/api/authorization/decision" + query)
        self.assertFalse(self.assertShape(denied, "AuthorizationDecision")["allowed"])
        scoped = self.call("GET", base + "/grants?scopeType=PROJECT&scopeId=p1")
        self.assertIsNotNone(self.assertShape(scoped, "[Grant]")[0]["revokedAt"])
        capabilities = self.call("GET", "/api/authorization/capabilities?resourceType=WORKSPACE"
                                 "&resourceId=" + self.workspace)
        self.assertIn("workspace.manage", self.assertShape(capabilities, "Capabilities")
                      ["allowedPermissions"])
        self.assertShape(self.call("GET", base + "/grants/principals?query=ada"), "[Principal]")
        system_role = [r for r in self.call("GET", base + "/roles").json if r["systemCode"]][0]
        self.assertError(self.call("DELETE", base + "/roles/" + system_role["id"]), 403)


class ProjectTest(FamilyTestCase):
    def test_projects_repository_and_actions(self):
        created = self.call("POST", "/api/project", {"name": "web", "gitRepositoryEnabled": True})
        project = self.assertShape(created, "Project", 201)
        self.assertTrue(project["repositoryId"])
        same_name = {"name": "web", "gitRepositoryEnabled": False}
        self.assertError(self.call("POST", "/api/project", same_name), 409)
        path = "/api/project/" + project["id"]
        updated = self.call("PUT", path, {"requirePullRequest": True, "prValidationPipelineId": ""})
        self.assertTrue(self.assertShape(updated, "Project")["requirePullRequest"])
        tree = self.assertShape(self.call("GET", path + "/repository/tree?path="), "RepositoryTree")
        self.assertEqual([e["name"] for e in tree["entries"]], ["README.md"])
        self.assertError(self.call("POST", path + "/git-repository"), 409)
        self.assertShape(self.call("GET", "/api/actions"), "[Action]")
        self.assertEqual(self.call("DELETE", path).status, 204)
        self.assertError(self.call("GET", path), 404)

    def test_registry(self):
        project = self.call("POST", "/api/project", {"name": "api", "gitRepositoryEnabled": False})
        registry = "/api/v1/projects/%s/registry" % project.json["id"]
        self.assertError(self.call("GET", registry), 404)
        self.assertShape(self.call("POST", registry, {}), "Registry", 201)
        self.assertError(self.call("POST", registry, {}), 409)
        updated = self.call("PATCH", registry, {"visibility": "PUBLIC"})
        self.assertEqual(self.assertShape(updated, "Registry")["visibility"], "PUBLIC")
        self.assertError(self.call("PATCH", registry, {}), 400)
        images = [{"repository": "app", "digest": "sha256:%d" % n, "tags": ["v%d" % n],
                   "pushedAt": "2026-01-0%dT00:00:00Z" % n, "sizeBytes": 100} for n in (1, 2, 3)]
        stored = self.emulator.stored("registries")[0]
        stored_id = stored["id"]
        self.emulator.seed("registries", [dict(stored, _images=images)], self.workspace)
        self.assertEqual(self.emulator.stored("registries")[0]["id"], stored_id)
        dry = self.call("POST", registry + "/cleanup", {"keep": 1, "dryRun": True})
        result = self.assertShape(dry, "RegistryCleanupResult")
        self.assertEqual([i["digest"] for i in result["images"]], ["sha256:2", "sha256:1"])
        self.assertEqual(result["projectedUsageBytes"], 100)
        self.assertShape(self.call("GET", registry + "/repositories"), "[RegistryRepository]")
        token = self.call("POST", registry + "/tokens",
                          {"name": "ci", "permissions": ["PULL"], "expiresAt": None})
        self.assertShape(token, "RegistryToken", 201)
        self.assertTrue(token.json["secret"])
        listed = self.call("GET", registry + "/tokens")
        self.assertNotIn(token.json["secret"], listed.text)
        self.assertEqual(self.call("DELETE", registry + "/tokens/" + token.json["id"]).status, 204)
        self.assertEqual(self.call("DELETE", registry).status, 204)


class PipelineTest(FamilyTestCase):
    def setUp(self):
        super().setUp()
        project = self.call("POST", "/api/project", {"name": "web", "gitRepositoryEnabled": True})
        self.project = project.json
        body = {"name": "build", "projectId": self.project["id"]}
        created = self.call("POST", "/api/pipeline", body)
        self.pipeline = self.assertShape(created, "Pipeline", 201)
        self.path = "/api/pipeline/" + self.pipeline["id"]

    def test_settings_validation_and_commit(self):
        self.assertShape(self.call("GET", "/api/pipeline/list/simple"), "[Pipeline]")
        self.assertEqual(self.call("PUT", self.path + "/continue-on-error",
                                   {"continueOnError": True}).status, 204)
        self.assertError(self.call("PUT", "/api/v1/pipelines/%s/runner" % self.pipeline["id"],
                                   {"runnerProfileCode": "huge"}), 400)
        unknown_group = {"secretGroupId": "nope"}
        self.assertError(self.call("PUT", self.path + "/secret-group", unknown_group), 404)
        self.assertEqual(self.call("PUT", self.path + "/secret-group",
                                   {"secretGroupId": None}).status, 204)
        invalid = self.call("POST", "/api/pipeline/validate-source", {"source": "a\n  !error\n"})
        diagnostics = self.assertShape(invalid, "SourceValidation")["diagnostics"]
        self.assertEqual((diagnostics[0]["startLine"], diagnostics[0]["startColumn"]), (2, 3))
        editor = self.assertShape(self.call("GET", self.path + "/editor"), "PipelineEditorState")
        commit = {"source": "steps: []\n", "message": "m", "expectedCommitSha": editor["commitSha"]}
        refused = self.call("POST", self.path + "/commit", dict(commit, source="!error"))
        self.assertError(refused, 422)
        self.assertEqual(shape_errors(refused.json["diagnostics"], "[Diagnostic]"), [])
        committed = self.assertShape(self.call("POST", self.path + "/commit", commit),
                                     "PipelineEditorState")
        self.assertEqual(committed["revision"], editor["revision"] + 1)
        self.assertError(self.call("POST", self.path + "/commit", commit), 409)  # stale sha

    def test_pull_requests(self):
        body = {"title": "T", "description": "D", "branch": "", "source": "steps: [x]\n"}
        opened = self.assertShape(self.call("POST", self.path + "/pull-request", body),
                                  "PullRequest", 201)
        update = {"pullRequestId": opened["id"], "title": "T2", "source": "steps: [y]\n"}
        self.assertShape(self.call("POST", self.path + "/pull-request", update), "PullRequest")
        pulls = "/api/repositories/%s/pulls" % self.project["repositoryId"]
        self.assertEqual(len(self.call("GET", pulls + "?status=open").json), 1)
        self.assertEqual(self.call("GET", pulls + "?status=MERGED").json, [])
        detail_reply = self.call("GET", "/api/pulls/" + opened["id"])
        detail = self.assertShape(detail_reply, "PullRequestDetail")
        self.assertIn("+steps: [y]", detail["diff"])
        merged = self.call("POST", "/api/pulls/%s/merge" % opened["id"], {"message": "ok"})
        self.assertEqual(self.assertShape(merged, "PullRequest")["status"], "MERGED")
        self.assertError(self.call("POST", "/api/pulls/%s/close" % opened["id"]), 409)
        editor = self.call("GET", self.path + "/editor").json
        self.assertEqual(editor["source"]["validSource"], "steps: [y]\n")


class GroupTest(FamilyTestCase):
    def test_variable_group_entries(self):
        made = self.call("POST", "/api/variable-groups", {"name": "build", "description": ""})
        group = self.assertShape(made, "VariableGroup", 201)
        path = "/api/variable-groups/%s/variables" % group["id"]
        first = self.call("PUT", path, {"variables": [{"id": None, "name": "A", "value": "1"}]})
        (variable,) = self.assertShape(first, "VariableGroup")["variables"]
        replaced = self.call("PUT", path, {"variables": [dict(variable, value="2")]})
        self.assertEqual(replaced.json["variables"], [dict(variable, value="2")])
        self.assertError(self.call("PUT", path, {"variables": [{"id": "x", "name": "B",
                                                                "value": "v"}]}), 400)
        self.assertShape(self.call("GET", "/api/variable-groups"), "[VariableGroup]")
        self.assertEqual(self.call("DELETE", "/api/variable-groups/" + group["id"]).status, 204)

    def test_secret_values_are_kept_but_never_returned(self):
        made = self.call("POST", "/api/secret-groups", {"name": "deploy", "description": "d"})
        group = self.assertShape(made, "SecretGroup", 201)
        path = "/api/secret-groups/%s/secrets" % group["id"]
        stored = self.call("PUT", path, {"secrets": [{"id": None, "name": "TOKEN",
                                                      "value": "s3cr3t-value"}]})
        (entry,) = self.assertShape(stored, "SecretGroup")["secrets"]
        self.assertTrue(entry["configured"])
        self.assertNotIn("s3cr3t-value", stored.text)
        kept = self.call("PUT", path, {"secrets": [{"id": entry["id"], "name": "TOKEN",
                                                    "value": None}]})
        self.assertEqual(kept.status, 200)
        self.assertEqual(self.emulator.stored("secretGroups")[0]["_entries"][0]["value"],
                         "s3cr3t-value")
        self.assertError(self.call("PUT", path, {"secrets": [{"id": None, "name": "NEW",
                                                              "value": None}]}), 400)


class DeploymentTest(FamilyTestCase):
    def test_agents_and_targets(self):
        (agent,) = self.emulator.seed("agents", [{
            "name": "box", "status": "ONLINE", "lastSeenAt": "", "certificateExpiresAt": "",
            "agentVersion": "1.0"}], workspace_id=self.workspace)
        self.assertShape(self.call("GET", "/api/deployment-agents"), "[DeploymentAgent]")
        token = self.call("POST", "/api/deployment-agents/enrollment-tokens",
                          {"agentName": "box2", "expiresInSeconds": None})
        self.assertShape(token, "EnrollmentToken", 201)
        draft = {"agentId": agent["id"], "name": "web", "referenceName": "web-1",
                 "targetKind": "CONTAINER", "updateStrategy": "DOCKER_COMPOSE",
                 "configuration": {"b": 1}}
        target = self.assertShape(self.call("POST", "/api/deployment-targets", draft),
                                  "DeploymentTarget", 201)
        self.assertEqual(target["agentName"], "box")
        self.assertError(self.call("POST", "/api/deployment-targets", draft), 409)
        self.assertError(self.call("POST", "/api/deployment-targets",
                                   dict(draft, targetKind="VM", referenceName="x")), 400)
        path = "/api/deployment-targets/" + target["id"]
        stale = dict(draft, name="web2", revision=target["revision"] + 5)
        self.assertError(self.call("PUT", path, stale), 409)
        updated = self.call("PUT", path, dict(stale, revision=target["revision"]))
        self.assertEqual(self.assertShape(updated, "DeploymentTarget")["revision"], 2)
        self.assertEqual(self.call("DELETE", path).status, 204)
        self.assertFalse(self.call("GET", path).json["enabled"])
        self.assertTrue(self.call("POST", path + "/enable").json["enabled"])
        self.assertEqual(self.call("DELETE", "/api/deployment-agents/" + agent["id"]).status, 204)


class RunTest(FamilyTestCase):
    def test_runs_move_on_until_final_and_feed_the_dashboard(self):
        project = self.call("POST", "/api/project", {"name": "web", "gitRepositoryEnabled": False})
        pipeline = self.call("POST", "/api/pipeline", {"name": "build",
                                                       "projectId": project.json["id"]}).json
        started = self.call("POST", "/api/pipeline/%s/executions" % pipeline["id"])
        run = self.assertShape(started, "Execution", 201)
        statuses = [self.call("GET", "/api/executions/" + run["id"]).json["status"]
                    for _ in range(3)]
        self.assertEqual(statuses, ["RUNNING", "SUCCESS", "SUCCESS"])
        self.assertShape(self.call("GET", "/api/executions"), "[Execution]")
        self.assertShape(self.call("GET", "/api/pipeline/%s/executions" % pipeline["id"]),
                         "[Execution]")
        logs = self.assertShape(self.call("GET", "/api/executions/%s/logs" % run["id"]),
                                "[ExecutionLogEntry]")
        self.assertEqual(len(logs), 3)
        self.assertError(self.call("POST", "/api/executions/%s/stop" % run["id"]), 409)
        stats = self.assertShape(self.call("GET", "/api/dashboard/stats"), "DashboardStats")
        self.assertEqual((stats["totalPipelines"], stats["successRate"]), (1, 100.0))
        self.assertShape(self.call("GET", "/api/dashboard/recent-activity"), "[RecentActivity]")
        status = self.call("GET", "/api/dashboard/pipelines-status")
        (pipeline_status,) = self.assertShape(status, "[PipelineStatus]")
        self.assertEqual(pipeline_status["lastExecutionId"], run["id"])

    def test_seeded_run_with_reports_can_be_stopped(self):
        (run,) = self.emulator.seed("executions", [{
            "pipelineId": "p", "pipelineName": "build", "executionNumber": 4, "status": "RUNNING",
            "startedAt": "", "completedAt": "", "errorMessage": "", "_testReports": [{
                "id": "r1", "actionId": "a", "actionName": "test", "format": "JUNIT",
                "reportPattern": "*.xml", "files": 1, "tests": 3, "failures": 1, "errors": 0,
                "skipped": 0, "durationSeconds": 1.5, "created": ""}]}],
            workspace_id=self.workspace)
        reports = self.call("GET", "/api/executions/%s/test-reports" % run["id"])
        self.assertEqual(self.assertShape(reports, "[TestReport]")[0]["executionId"], run["id"])
        self.assertEqual(self.call("POST", "/api/executions/%s/stop" % run["id"]).status, 204)
        self.assertEqual(self.call("GET", "/api/executions/" + run["id"]).json["status"],
                         "CANCELLED")


class LocalhostOriginTest(ServiceTestCase):
    def test_certificate_names_localhost(self):
        request = urllib.request.Request(self.emulator.localhost_origin + "/")
        with urllib.request.urlopen(request, context=self.emulator._ssl, timeout=10) as reply:
            self.assertEqual(reply.status, 200)


class PlainHttpTest(ServiceTestCase):
    use_https = False

    def test_plain_listener_serves_the_api(self):
        self.assertTrue(self.emulator.origin.startswith("http://"))
        self.assertEqual(self.emulator.request("GET", "/").status, 200)
        self.assertFalse(self.emulator.requests()[0]["tls"])


class SecretsCheckTest(VelmTestCase):
    def test_leaks_in_configuration_files_are_found(self):
        os.makedirs(self.config_dir)
        with open(os.path.join(self.config_dir, "credentials.json"), "w") as stored:
            stored.write('{"default": "tok-123"}')
        self.assert_no_secrets("tok-123")  # credentials.json is the one allowed place
        with open(os.path.join(self.config_dir, "profiles.json"), "w") as stored:
            stored.write('{"leak": "tok-123"}')
        with self.assertRaises(AssertionError):
            self.assert_no_secrets("tok-123")


if __name__ == "__main__":
    unittest.main()
