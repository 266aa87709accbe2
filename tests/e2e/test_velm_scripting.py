"""velm in scripts: --jq over exactly what --output json prints, printed as `jq -r -c` prints it,
and its failures."""

import json
import shutil
import subprocess
import unittest

from harness import VelmTestCase


class JqTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        user = self.new_user()
        self.env = {"VELMORA_ACCESS_TOKEN": user["token"]}
        self.workspace = user["workspaceId"]
        for name in ("web", "api", "docs"):
            created = self.run_velm("project", "create", name)
            self.assertEqual(created.status, 0, created)

    def run_velm(self, *args):
        return self.velm(*args, "--workspace", self.workspace, env=self.env)

    @unittest.skipUnless(shutil.which("jq"), "needs jq")
    def test_results_match_jq_over_the_json_output(self):
        document = self.run_velm("project", "list", "--output", "json").stdout
        for expression in (".[].name", ".[0]", "map(.name) | sort", ".[] | select(.name == "
                           "\"api\") | {id, name}", "length", "empty", ".[] | .name | test(\"e\")"):
            with self.subTest(expression):
                expected = subprocess.run(["jq", "-r", "-c", expression], input=document,
                                          capture_output=True, text=True, check=True).stdout
                filtered = self.run_velm("project", "list", "--jq", expression)
                self.assertEqual((filtered.status, filtered.stdout, filtered.stderr),
                                 (0, expected, ""))
                with_json = self.run_velm("project", "list", "--output", "json", "--jq",
                                          expression)
                self.assertEqual(with_json.stdout, expected)

    def test_failures(self):
        sent = len(self.emulator.requests())
        cases = [
            # name, arguments, status, stdout, stderr
            ("does not compile", ("project", "list", "--jq", ".["), 2, "",
             "velm: --jq expression does not compile: syntax error, unexpected $end (Unix shell "
             "quoting issues?) at <top-level>, line 1\n"),
            ("with --quiet", ("project", "list", "--jq", ".", "--quiet"), 2, "",
             "velm: --jq cannot be combined with --quiet\n"),
            ("with a table", ("project", "list", "--jq", ".", "--output", "table"), 2, "",
             "velm: --jq cannot be combined with --output table\n"),
        ]
        for name, arguments, status, stdout, stderr in cases:
            with self.subTest(name):
                result = self.run_velm(*arguments)
                self.assertEqual((result.status, result.stdout), (status, stdout))
                self.assertEqual(result.stderr.split("\n\n")[0].rstrip("\n") + "\n", stderr)
        self.assertEqual(len(self.emulator.requests()), sent, "a usage error sent a request")

        failing = self.run_velm("project", "list", "--jq",
                                '.[] | if .name == "api" then error("no api here") else .name end')
        self.assertEqual((failing.status, failing.stdout, failing.stderr),
                         (1, "web\n", "velm: --jq failed: no api here\n"))

    def test_a_failed_command_reports_as_without_jq(self):
        missing = self.run_velm("project", "show", "nope", "--jq", ".id")
        plain = self.run_velm("project", "show", "nope")
        self.assertEqual((missing.status, missing.stdout, missing.stderr),
                         (plain.status, "", plain.stderr))
        as_json = self.run_velm("project", "show", "nope", "--jq", ".id", "--output", "json")
        self.assertEqual(as_json.stdout, "")
        self.assertEqual(json.loads(as_json.stderr)["message"], "project not found: nope")


if __name__ == "__main__":
    unittest.main()
