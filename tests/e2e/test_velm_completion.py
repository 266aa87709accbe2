"""Completion as the shells run it: bash (the script's function with COMP_WORDS and
COMP_CWORD), zsh (the script's function with words and CURRENT, _describe and _files
recording what they are given) and fish (complete -C) drive the scripts of `velm completion`,
which ask `velm __complete`. Debian has no PowerShell, so its answer format is checked on the
hidden command itself."""

import os
import subprocess
import unittest

from harness import WINDOWS, VelmTestCase, velm_command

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
        """What the zsh script hands _describe (or "(files)")."""
        return self.shell(["zsh", "-f", "-c", ZSH_HARNESS, "_", self.script("zsh"),
                           *words_of(line)], env)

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
            ("run ", ["cancel", "list", "logs", "reports", "show"]),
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
        self.assertEqual(self.zsh("run lo"), ["logs:velm run logs <run> [--follow]"])
        self.assertEqual(self.fish("run lo"), ["logs\tvelm run logs <run> [--follow]"])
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
        self.assertEqual(sorted(self.fish("pipeline validate --file pip")),
                         ["pipeline notes.txt", "pipeline.yaml"])

    def test_profiles_complete_from_the_configuration(self):
        for name in ("ops", "o'brien"):
            created = self.velm("profile", "create", name, "--server", "https://v.example")
            self.assertEqual(created.status, 0, created)
        self.assertEqual(self.bash("--profile", "o"), ["o\\'brien", "ops"])
        self.assertEqual(sorted(self.fish("profile use o")),
                         ["o'brien\thttps://v.example", "ops\thttps://v.example"])


class HiddenCommandTest(CompletionCase):
    def test_powershell_answer_format(self):
        # Debian has no PowerShell: the script's part is only to split these lines.
        self.assertEqual(self.complete("powershell", "run", "lo"),
                         ["words", "logs\tlogs\tvelm run logs <run> [--follow]"])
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
