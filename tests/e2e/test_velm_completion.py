"""Completion as the shells run it: bash (the script's function with COMP_WORDS and
COMP_CWORD), zsh (the script's function with words and CURRENT, _describe and _files
recording what they are given) and fish (complete -C) drive the scripts of `velm completion`,
which ask `velm __complete`. Debian has no PowerShell, so its answer format is checked on the
hidden command itself."""

import json
import os
import select
import stat
import subprocess
import time
import unittest

from harness import WINDOWS, VelmTestCase, velm_command
from test_velm_keyring import SecretServiceCase

ZSH_HARNESS = r"""
compdef() { : }
_describe() { print -rl -- "${(@P)${@[-1]}}" }
_files() { print -r -- "(files)" }
source "$1"
shift
words=(velm "$@")
CURRENT=${#words}
_velm
"""

BASH_HARNESS = r"""
source "$1"
shift
COMP_WORDS=(velm "$@")
COMP_CWORD=$#
_velm_complete
printf '%s\n' "${COMPREPLY[@]}"
"""


def words_of(line):
    """The words of a line typed after "velm", the last one being the word under the cursor:
    "run lo" is ["run", "lo"] and "run " is ["run", ""]."""
    words = line.split(" ")
    return words if line else [""]


class CompletionCase(VelmTestCase):
    use_https = False

    def setUp(self):
        super().setUp()
        self.bin_dir = os.path.join(self.sandbox, "bin")
        os.makedirs(self.bin_dir)
        if not WINDOWS:
            os.symlink(velm_command()[-1], os.path.join(self.bin_dir, "velm"))

    def script(self, shell):
        generated = self.velm("completion", shell)
        self.assertEqual((generated.status, generated.stderr), (0, ""), generated)
        path = os.path.join(self.sandbox, "velm." + shell)
        with open(path, "w") as file:
            file.write(generated.stdout)
        return path

    def shell(self, command, env=None):
        environment = self.base_environment()
        environment["PATH"] = self.bin_dir + os.pathsep + environment["PATH"]
        environment.update(env or {})
        completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=environment, cwd=self.work_dir, timeout=60)
        self.assertEqual(completed.stderr.decode(), "", command)
        self.assertEqual(completed.returncode, 0, command)
        return completed.stdout.decode("utf-8").splitlines()

    def bash(self, *words, env=None):
        """COMPREPLY for COMP_WORDS = velm, words..., the cursor in the last word."""
        return self.shell(["bash", "-c", BASH_HARNESS, "_", self.script("bash"), *words], env)

    def zsh(self, line, env=None):
        """What the zsh script hands _describe (or "(files)"); `line` may be its words, as
        typed, in a list."""
        words = line if isinstance(line, list) else words_of(line)
        return self.shell(["zsh", "-f", "-c", ZSH_HARNESS, "_", self.script("zsh"), *words],
                          env)

    def fish(self, line, env=None):
        """fish's own completions for the line "velm <line>"."""
        return self.shell(["fish", "--no-config", "-c",
                           'source $argv[1]; complete -C "velm $argv[2]"',
                           self.script("fish"), line], env)

    def complete(self, shell, *words, env=None):
        """The hidden command's answer, which must always succeed silently."""
        result = self.velm("__complete", shell, "--", *words, env=env)
        self.assertEqual((result.status, result.stderr), (0, ""), result)
        return result.stdout.splitlines()


@unittest.skipIf(WINDOWS, "the POSIX shells run the Linux program")
class ShellScriptTest(CompletionCase):
    def test_each_shell_completes_commands_options_and_values(self):
        for line, expected in [
            ("ru", ["run"]),
            ("run ", ["cancel", "list", "logs", "reports", "show", "wait"]),
            ("run list --pipeline x --o", ["--output"]),
            ("run list --output ", ["json", "table"]),
            ("target create t --kind ", ["machine", "container", "swarm"]),
            ("completion ", ["bash", "fish", "powershell", "zsh"]),
        ]:
            with self.subTest(line):
                self.assertEqual(self.bash(*words_of(line)), expected)
                self.assertEqual([item.split(":")[0] for item in self.zsh(line)], expected)
                self.assertEqual(sorted(item.split("\t")[0] for item in self.fish(line)),
                                 sorted(expected))

    def test_descriptions_go_where_the_shell_shows_them(self):
        usage = "velm run logs <run> [--wait-timeout <value>] [--exit-status] [--follow]"
        self.assertEqual(self.zsh("run lo"), ["logs:" + usage])
        self.assertEqual(self.fish("run lo"), ["logs\t" + usage])
        self.assertEqual(self.bash("run", "lo"), ["logs"])

    def test_bash_completes_a_value_after_equals(self):
        # bash hands over "--output=js" as three words and replaces only the last.
        self.assertEqual(self.bash("run", "list", "--output", "=", "js"), ["json"])
        self.assertEqual(self.bash("run", "list", "--output", "="), ["json", "table"])

    def test_file_options_complete_paths_with_the_shells_own_completion(self):
        for name in ("pipeline.yaml", "pipeline notes.txt"):
            open(os.path.join(self.work_dir, name), "w").close()
        self.assertEqual(sorted(self.bash("pipeline", "validate", "--file", "pip")),
                         ["pipeline notes.txt", "pipeline.yaml"])
        self.assertEqual(self.zsh("pipeline validate --file "), ["(files)"])
        for typed in ("pip", "'pipeline n", '"pipeline n', "pipeline\\ n"):
            with self.subTest(typed):
                self.assertEqual(sorted(self.fish("pipeline validate --file " + typed)),
                                 ["pipeline notes.txt", "pipeline.yaml"] if typed == "pip"
                                 else ["pipeline notes.txt"])


    def test_profiles_complete_from_the_configuration(self):
        for name in ("ops", "o'brien"):
            created = self.velm("profile", "create", name, "--server", "https://v.example")
            self.assertEqual(created.status, 0, created)
        self.assertEqual(self.bash("--profile", "o"), ["o\\'brien", "ops"])
        self.assertEqual(sorted(self.fish("profile use o")),
                         ["o'brien\thttps://v.example", "ops\thttps://v.example"])


# Each shell, interactive on a terminal, loads the script and binds Ctrl-X to writing the line
# being edited to the file named by $LINE_FILE.
INTERACTIVE = {
    "bash": (["bash", "--norc", "--noprofile", "-i"],
             ['source "$VELM_SCRIPT"',
              'bind -x \'"\\C-x": printf "%s" "$READLINE_LINE" > "$LINE_FILE"\'']),
    "zsh": (["zsh", "-f", "-i"],
            ['fpath=("${VELM_SCRIPT:h}" $fpath); autoload -U compinit; compinit -u',
             'dump() { print -rn -- "$BUFFER" > "$LINE_FILE" }; zle -N dump; bindkey "^X" dump']),
    "fish": (["fish", "--no-config", "-i"],
             ['source "$VELM_SCRIPT"', 'bind \\cx \'commandline | string collect > $LINE_FILE\'']),
}


@unittest.skipIf(WINDOWS, "the POSIX shells run the Linux program")
class InsertionTest(CompletionCase):
    """A Tab in the real shell's line editor: what it puts on the line must read back, in that
    shell, as the candidate."""

    def typed_with_tab(self, shell, line):
        import pty  # POSIX only, as is this test
        argv, setup = INTERACTIVE[shell]
        script = self.script(shell)
        if shell == "zsh":
            script = os.path.join(os.path.dirname(script), "_velm")
            os.replace(os.path.join(self.sandbox, "velm.zsh"), script)
        line_file = os.path.join(self.sandbox, "line")
        if os.path.exists(line_file):
            os.remove(line_file)
        environment = self.base_environment()
        environment.update(PATH=self.bin_dir + os.pathsep + environment["PATH"], TERM="dumb",
                           VELM_SCRIPT=script, LINE_FILE=line_file)
        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.work_dir)
            os.execvpe(argv[0], argv, environment)
        try:
            # The editor reads its input in order: the Ctrl-X comes after the Tab's completion.
            keys = "".join(command + "\r" for command in setup) + line + "\t\x18"
            os.write(terminal, keys.encode())
            deadline = time.time() + 30
            while not os.path.exists(line_file) or os.path.getsize(line_file) == 0:
                self.assertLess(time.time(), deadline, "the shell never wrote its line")
                if select.select([terminal], [], [], 0.05)[0]:
                    try:
                        os.read(terminal, 65536)
                    except OSError:
                        pass
        finally:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            os.close(terminal)
        with open(line_file, encoding="utf-8") as file:
            return file.read()

    def words_in(self, shell, line):
        """The words of `line` as that shell reads them."""
        command = {"bash": ["bash", "-c"], "zsh": ["zsh", "-f", "-c"],
                   "fish": ["fish", "--no-config", "-c"]}[shell]
        return self.shell([*command, "printf '%s\\n' " + line])

    def test_a_name_with_quotes_spaces_and_dollar_is_inserted_to_read_back(self):
        names = ["o'brien", 'my "$x" team', "ünï"]
        for name in names:
            created = self.velm("profile", "create", name, "--server", "https://v.example")
            self.assertEqual(created.status, 0, created)
        for shell in INTERACTIVE:
            for typed, name in [("o", "o'brien"), ("'o", "o'brien"), ('"o', "o'brien"),
                                ("my", names[1]), ('"my', names[1]), ("'my", names[1]),
                                ("ü", "ünï")]:
                with self.subTest(shell=shell, typed=typed):
                    line = self.typed_with_tab(shell, "velm --profile " + typed)
                    self.assertTrue(line.startswith("velm --profile "), line)
                    self.assertEqual(self.words_in(shell, line[len("velm "):]),
                                     ["--profile", name], line)


    def test_a_path_typed_in_quotes_completes_in_each_shell(self):
        # Bash's compgen reads the quotes of a word only at a terminal, so this is tested here.
        for name in ("pipeline notes.txt", "pipeline.yaml", "it's.yaml"):
            open(os.path.join(self.work_dir, name), "w").close()
        for shell in INTERACTIVE:
            for typed, name in [("'pipeline n", "pipeline notes.txt"),
                                ("pipeline\\ n", "pipeline notes.txt"), ('"it', "it's.yaml")]:
                with self.subTest(shell=shell, typed=typed):
                    line = self.typed_with_tab(shell, "velm pipeline validate --file " + typed)
                    self.assertEqual(self.words_in(shell, line[len("velm "):]),
                                     ["pipeline", "validate", "--file", name], line)


class HiddenCommandTest(CompletionCase):
    def test_powershell_answer_format(self):
        # Debian has no PowerShell: the script's part is only to split these lines.
        self.assertEqual(self.complete("powershell", "run", "lo"),
                         ["words", "logs\tlogs\t"
                          "velm run logs <run> [--wait-timeout <value>] [--exit-status] [--follow]"])
        self.assertEqual(self.complete("powershell", "pipeline", "validate", "--file", "x"),
                         ["files"])

    def test_bad_words_are_answered_without_a_message(self):
        for words in (['"unbalanced'], ["run", "logs", "--", ""], ["--output=", ""],
                      ["--output:j"], ["run", "list", "--output=json=x", "--"], ["'"], ["--"]):
            with self.subTest(words):
                self.assertIn(self.complete("bash", *words)[0], ("words", "files"))
        self.assertEqual(self.complete("bash", "--output:j"), ["words", "--output:json"])
        malformed = self.velm("__complete", "tcsh", "run")
        self.assertEqual((malformed.status, malformed.stdout, malformed.stderr),
                         (0, "words\n", ""))

    def test_the_hidden_command_is_in_neither_help_nor_the_manual(self):
        for args in ([], ["help"], ["--help"]):
            self.assertNotIn("__complete", self.velm(*args).stdout + self.velm(*args).stderr)
        self.assertEqual(self.velm("__complete").stdout, "words\n")
        manual = os.path.join(os.path.dirname(velm_command()[-1]), "docs", "velm.1")
        if not WINDOWS and os.path.exists(manual):
            with open(manual) as file:
                page = file.read()
            self.assertIn("completion", page)
            self.assertNotIn("__complete", page.replace("\\-", "-"))


class LiveNamesCase(CompletionCase):
    """A signed-in profile in the user's workspace, with projects and runs to complete."""

    def setUp(self):
        super().setUp()
        self.user = self.new_user()
        self.workspace = self.user["workspaceId"]
        seed = self.emulator.seed
        self.projects = seed("projects", [{"name": "web"}, {"name": "my project"},
                                          {"name": "it's $HOME"}, {"name": "ünïcode"}],
                             workspace_id=self.workspace)
        pipeline = seed("pipelines", [{"name": "build", "projectId": self.projects[0]["id"]}],
                        workspace_id=self.workspace)[0]
        seed("executions", [{"id": "ex-1", "pipelineId": pipeline["id"], "pipelineName": "build",
                             "executionNumber": 7, "status": "FAILED"},
                            {"id": "ex-2", "pipelineId": pipeline["id"], "pipelineName": "build",
                             "executionNumber": 8, "status": "RUNNING"}],
             workspace_id=self.workspace)
        self.sign_in()

    def sign_in(self, token_store=None, name="default", active="default"):
        os.makedirs(self.config_dir, exist_ok=True)
        profile = {"name": name, "serverUrl": self.emulator.origin,
                   "workspaceId": self.workspace}
        if token_store:
            profile["tokenStore"] = token_store
        with open(os.path.join(self.config_dir, "profiles.json"), "w") as file:
            json.dump({"activeProfile": active, "profiles": [profile]}, file)
        if token_store is None:
            path = os.path.join(self.config_dir, "credentials.json")
            with open(path, "w") as file:
                json.dump({name: self.user["token"]}, file)
            os.chmod(path, 0o600)

    @property
    def cache_dir(self):
        if WINDOWS:
            return os.path.join(self.local_app_data, "Velm", "cache")
        return os.path.join(self.home, ".cache", "velm")

    def cache_files(self):
        if not os.path.isdir(self.cache_dir):
            return []
        return sorted(os.path.join(self.cache_dir, name) for name in os.listdir(self.cache_dir))

    def list_calls(self):
        return [r["path"] for r in self.emulator.requests() if not r["path"].startswith("/__")]

    def runs(self, **env):
        return self.complete("fish", "run", "logs", "", env=env)


@unittest.skipIf(WINDOWS, "the POSIX shells run the Linux program")
class LiveShellTest(LiveNamesCase):
    def test_run_ids_complete_with_their_pipeline_number_and_status(self):
        self.assertEqual(sorted(self.bash("run", "logs", "")), ["ex-1", "ex-2"])
        self.assertEqual(sorted(self.fish("run logs ")),
                         ["ex-1\tbuild #7 FAILED", "ex-2\tbuild #8 RUNNING"])
        self.assertEqual(sorted(self.zsh("run logs ex-")),
                         ["ex-1:build #7 FAILED", "ex-2:build #8 RUNNING"])

    def test_names_keep_their_characters_through_each_shells_quoting(self):
        # bash inserts COMPREPLY as it stands: escaped, it reads back as the name.
        replies = self.bash("project", "show", "")
        unescaped = self.shell(["bash", "-c", 'for w in ' + " ".join(replies) +
                                '; do printf "%s\\n" "$w"; done'])
        self.assertEqual(sorted(unescaped), sorted(p["name"] for p in self.projects))
        self.assertEqual(self.bash("project", "show", "'my"), ["my project"])
        self.assertEqual(self.bash("project", "show", "ü"), ["ünïcode"])
        fish = [line.split("\t")[0] for line in self.fish("project show ")]
        self.assertEqual(sorted(fish), sorted(p["name"] for p in self.projects))
        self.assertIn("it's $HOME:" + self.projects[2]["id"], self.zsh("project show "))


    def test_an_earlier_word_is_read_exactly_in_each_shell(self):
        # Only the profile named on the line is signed in: its runs show only if its name,
        # quote, backslash, space or "$" and all, reaches velm as it is.
        runs = ["ex-1", "ex-2"]
        for name in ("o'brien", 'my "best" team', "back\\slash $HOME ü"):
            with self.subTest(name):
                self.sign_in(name=name, active="nobody")
                bash_quoted = "'" + name.replace("'", "'\\''") + "'"
                fish_quoted = "'" + name.replace("\\", "\\\\").replace("'", "\\'") + "'"
                self.assertEqual(sorted(self.bash("--profile", bash_quoted, "run", "logs", "")),
                                 runs)
                self.assertEqual(sorted(self.bash("--profile", "=", bash_quoted, "run", "logs",
                                                  "ex")), runs)
                self.assertEqual(sorted(self.zsh(["--profile", bash_quoted, "run", "logs", ""])),
                                 ["ex-1:build #7 FAILED", "ex-2:build #8 RUNNING"])
                self.assertEqual(sorted(self.fish("--profile " + fish_quoted + " run logs ")),
                                 ["ex-1\tbuild #7 FAILED", "ex-2\tbuild #8 RUNNING"])
        self.assertEqual(self.complete("bash", "run", "logs", ""), ["words"])
        self.assertEqual(self.fish("run logs "), [])

    def test_the_word_being_completed_is_read_and_answered_in_each_shells_quoting(self):
        # What bash inserts after the word as typed (and the quote readline closes) reads back
        # as the name.
        for typed, name in [("'it", "it's $HOME"), ('"it', "it's $HOME"),
                            ("it\\'s\\ ", "it's $HOME"), ('"my p', "my project"),
                            ("my\\ ", "my project"), ("ü", "ünïcode"), ("'ü", "ünïcode")]:
            with self.subTest(shell="bash", typed=typed):
                [reply] = self.bash("project", "show", typed)
                quote = typed[0] if typed[0] in "'\"" else ""
                inserted = quote + reply + quote
                read_back = self.shell(["bash", "-c", 'printf "%s\\n" ' + inserted])
                self.assertEqual(read_back, [name])
            with self.subTest(shell="zsh", typed=typed):
                self.assertEqual([item.split(":")[0] for item in
                                  self.zsh(["project", "show", typed])], [name])
        for typed, name in [("'it\\'s", "it's $HOME"), ('"it\'s \\$', "it's $HOME"),
                            ("it\\'s\\ \\$", "it's $HOME"), ("'my p", "my project"),
                            ("ün", "ünïcode")]:
            with self.subTest(shell="fish", typed=typed):
                self.assertEqual([item.split("\t")[0] for item in
                                  self.fish("project show " + typed)], [name])


class LiveNamesTest(LiveNamesCase):
    def test_powershell_quotes_what_it_must(self):
        answer = self.complete("powershell", "project", "show", "")
        self.assertIn("'it''s $HOME'\tit's $HOME\t" + self.projects[2]["id"], answer)
        self.assertIn("web\tweb\t" + self.projects[0]["id"], answer)

    def test_names_are_cached_owner_only_without_the_token(self):
        self.assertEqual(sorted(self.runs()[1:]),
                         ["ex-1\tbuild #7 FAILED", "ex-2\tbuild #8 RUNNING"])
        [entry] = self.cache_files()
        if not WINDOWS:
            self.assertEqual(stat.S_IMODE(os.stat(self.cache_dir).st_mode), 0o700)
            self.assert_owner_only(entry)
        with open(entry) as file:
            cached = json.load(file)
        self.assertEqual(cached["key"], {"kind": "run", "profile": "default",
                                         "server": self.emulator.origin,
                                         "workspace": self.workspace})
        self.assertEqual({tuple(sorted(n)) for n in cached["names"]},
                         {("description", "id", "value")})
        # Fresh: the next Tabs ask the service nothing.
        self.emulator.clear_requests()
        for _ in range(3):
            self.assertEqual(len(self.runs()), 3)
        self.assertEqual(self.list_calls(), [])
        self.assert_no_secrets(self.user["token"])

    def test_a_stale_list_is_served_at_once_and_refreshed_in_the_background(self):
        self.runs()
        [entry] = self.cache_files()
        self.age_cache(entry, 120)
        self.emulator.seed("executions", [{"id": "ex-3", "status": "QUEUED"}],
                           workspace_id=self.workspace)
        self.emulator.clear_requests()
        # The stale answer comes first; the refresh runs after, detached from this call.
        self.assertEqual(sorted(line.split("\t")[0] for line in self.runs()),
                         ["ex-1", "ex-2", "words"])
        deadline = time.time() + 20
        while self.fetched_at(entry) < time.time() - 60:
            self.assertLess(time.time(), deadline, "the stale list was never refreshed")
            time.sleep(0.05)
        self.assertIn("ex-3\tQUEUED", self.runs())
        self.assertEqual(self.list_calls(), ["/api/executions"])
        # A day old is too old to serve: that Tab fetches the list itself.
        self.age_cache(entry, 2 * 24 * 3600)
        self.emulator.clear_requests()
        self.assertIn("ex-3\tQUEUED", self.runs())
        self.assertEqual(self.list_calls(), ["/api/executions"])

    def fetched_at(self, entry):
        try:
            with open(entry) as file:
                return json.load(file)["fetchedAt"]
        except (OSError, ValueError):
            return 0

    def age_cache(self, entry, seconds):
        with open(entry) as file:
            cached = json.load(file)
        cached["fetchedAt"] -= seconds
        with open(entry, "w") as file:
            json.dump(cached, file)

    @unittest.skipIf(WINDOWS, "file owners, modes and links are POSIX")
    def test_damaged_foreign_and_linked_cache_files_are_replaced(self):
        self.runs()
        [entry] = self.cache_files()
        outside = os.path.join(self.sandbox, "outside.json")
        with open(outside, "w") as file:
            file.write("keep me")
        with open(entry) as file:
            good = file.read()
        damages = {
            "truncated": lambda: self.write(entry, good[: len(good) // 2]),
            "not JSON": lambda: self.write(entry, "\0\1 not json"),
            "another key": lambda: self.write(entry, good.replace('"run"', '"project"')),
            "readable by others": lambda: os.chmod(entry, 0o644),
            "a link outside": lambda: (os.remove(entry), os.symlink(outside, entry)),
        }
        if os.geteuid() == 0:
            damages["another user's"] = lambda: os.chown(entry, 65534, 65534)
        for name, damage in damages.items():
            with self.subTest(name):
                damage()
                self.emulator.clear_requests()
                self.assertEqual(len(self.runs()), 3)
                self.assertEqual(self.list_calls(), ["/api/executions"])
                self.assertFalse(os.path.islink(entry))
                self.assertEqual(os.stat(entry).st_uid, os.geteuid())
                self.assert_owner_only(entry)
                with open(outside) as file:
                    self.assertEqual(file.read(), "keep me")
        self.assertEqual(self.cache_files(), [entry])

    def write(self, path, text):
        with open(path, "w") as file:
            file.write(text)

    def test_the_service_failing_leaves_the_static_answer_in_time(self):
        faults = [
            ("held past the deadline", {"delayMs": 4000}),
            ("500", {"status": 500, "body": "oops"}),
            ("invalid JSON", {"status": 200, "body": "[{not json"}),
            ("401", {"status": 401, "body": "{}"}),
            ("dropped", {"drop": True}),
        ]
        for name, fault in faults:
            with self.subTest(name):
                self.emulator.add_fault(path="/api/executions", count=1, **fault)
                started = time.monotonic()
                self.assertEqual(self.runs(VELM_COMPLETE_TIMEOUT_MS="400"), ["words"])
                self.assertLess(time.monotonic() - started, 3)
                self.assertEqual(self.cache_files(), [])
        # The whole answer keeps to the deadline, whatever the service does meanwhile.
        self.emulator.add_fault(path="/api/executions", count=1, delayMs=4000)
        started = time.monotonic()
        self.assertEqual(self.complete("bash", "run", "logs", "", env={
            "VELM_COMPLETE_TIMEOUT_MS": "100"}), ["words"])
        self.assertLess(time.monotonic() - started, 2)

    def test_without_a_session_only_static_candidates(self):
        cases = [
            ("signed out", lambda: os.remove(os.path.join(self.config_dir, "credentials.json"))),
            ("unknown profile", lambda: None),
            ("service refused", lambda: None),
        ]
        env = {"unknown profile": {}, "service refused": {}}
        for name, prepare in cases:
            with self.subTest(name):
                prepare()
                words = ["run", "logs", ""]
                environment = None
                if name == "unknown profile":
                    words = ["--profile", "nobody"] + words
                if name == "service refused":
                    self.sign_in()
                    with open(os.path.join(self.config_dir, "profiles.json")) as file:
                        profiles = json.load(file)
                    profiles["profiles"][0]["serverUrl"] = "http://127.0.0.1:9"
                    with open(os.path.join(self.config_dir, "profiles.json"), "w") as file:
                        json.dump(profiles, file)
                    environment = {"VELMORA_ALLOW_INSECURE_HTTP": "1"}
                self.assertEqual(self.complete("zsh", *words, env=environment), ["words"])
        # No workspace: nothing to list runs in, and nothing asked.
        self.sign_in()
        with open(os.path.join(self.config_dir, "profiles.json")) as file:
            profiles = json.load(file)
        profiles["profiles"][0]["workspaceId"] = None
        with open(os.path.join(self.config_dir, "profiles.json"), "w") as file:
            json.dump(profiles, file)
        self.emulator.clear_requests()
        self.assertEqual(self.complete("zsh", "run", "logs", ""), ["words"])
        self.assertEqual(self.list_calls(), [])
        # ...but --workspace on the line names one.
        self.assertEqual(sorted(self.complete("zsh", "--workspace", self.workspace, "run",
                                              "show", "")),
                         ["ex-1:build #7 FAILED", "ex-2:build #8 RUNNING", "words"])

    def test_the_configuration_is_only_read(self):
        before = {name: self.read_bytes(name) for name in os.listdir(self.config_dir)}
        self.runs()
        self.complete("bash", "--profile", "")
        self.assertEqual({name: self.read_bytes(name) for name in os.listdir(self.config_dir)},
                         before)

    def read_bytes(self, name):
        with open(os.path.join(self.config_dir, name), "rb") as file:
            return file.read()

    def test_workspaces_organizations_and_projects_by_name(self):
        self.assertIn("web\t" + self.projects[0]["id"],
                      self.complete("fish", "pipeline", "list", "--project", ""))
        workspaces = self.complete("fish", "run", "list", "--workspace", "")
        self.assertEqual(len(workspaces), 2, workspaces)
        organizations = self.complete("fish", "organization", "show", "")
        self.assertEqual(len(organizations), 2, organizations)

    def test_concurrent_tabs_leave_a_whole_cache(self):
        processes = [subprocess.Popen([*velm_command(), "__complete", "fish", "--", "run", "logs",
                                       ""], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      env=self.base_environment(), cwd=self.work_dir)
                     for _ in range(8)]
        for process in processes:
            out, err = process.communicate(timeout=60)
            self.assertEqual((process.returncode, err), (0, b""))
            self.assertEqual(len(out.decode().splitlines()), 3)
        [entry] = self.cache_files()
        with open(entry) as file:
            self.assertEqual(len(json.load(file)["names"]), 2)


@unittest.skipIf(WINDOWS, "the Secret Service is the Linux keyring")
class KeyringCompletionTest(SecretServiceCase):
    """A token in the keyring is never asked for: asking could show an unlock dialog."""

    def complete(self, *words, env=None):
        environment = self.session_environment()
        environment.update(env or {})
        result = self.velm("__complete", "fish", "--", *words, env=environment)
        self.assertEqual((result.status, result.stderr), (0, ""), result)
        return result.stdout.splitlines()

    def test_a_profile_with_its_token_in_the_keyring_completes_statically(self):
        self.start_keyring()
        self.assertEqual(self.login("--keyring").status, 0)
        for locked in (False, True):
            with self.subTest(locked=locked):
                if locked:
                    self.peer("lock")
                self.emulator.clear_requests()
                started = time.monotonic()
                self.assertEqual(self.complete("organization", "show", ""), ["words"])
                self.assertLess(time.monotonic() - started, 2)
                self.assertEqual(self.emulator.requests(), [])
        self.assertEqual(len(self.keyring_items()), 1)
        # The same profile with a token from the environment does get the names.
        names = self.complete("organization", "show", "",
                              env={"VELMORA_ACCESS_TOKEN": self.user["token"]})
        self.assertEqual(len(names), 2, names)
