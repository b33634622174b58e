#!/usr/bin/env python3
"""Writes the manual page zorv(1), gzip-compressed.

What can go stale is generated from where it is defined, so that the page
follows the program: the product and version from `zorv --version`; the
options and the list of client commands from `zorv help all`; each client
command's usage line from its help page and its summary, description,
parameters and tips from its embedded definition
(src/command/clientregistry/definitions/); the environment variables from the
README's table. The description, files, exit status and examples are written
here. Help pages need a catalogue, so the program asks the built sandbox
server, started here on a free loopback port with an empty catalogue: the page
holds no server commands, which come from the CLI server at run time.

    manpage.py ZORV SANDBOX OUTPUT WORKDIR VERSION SOURCEDIR
"""
import gzip
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time


def fail(text):
    sys.exit("manpage.py: " + text)


def roff(text):
    """Text for a roff line: backslashes, dashes and a leading dot or quote
    made literal; `code` becomes bold."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def start_sandbox(sandbox, work):
    seed = os.path.join(work, "seed.json")
    with open(seed, "w") as f:
        f.write('{"catalogue": {"groups": {}}}\n')
    out = open(os.path.join(work, "sandbox.out"), "w+")
    proc = subprocess.Popen([sandbox, "--port", "0", "--seed", seed], stdout=out,
                            stderr=subprocess.STDOUT)
    for _ in range(200):
        out.seek(0)
        first = out.readline().strip()
        if first.startswith("http"):
            return proc, first
        time.sleep(0.05)
    proc.kill()
    out.seek(0)
    fail("the sandbox did not start: " + out.read())


def runner(zorv, work, url):
    home = os.path.join(work, "home")
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_CONFIG_HOME": home + "/config",
           "XDG_CACHE_HOME": home + "/cache", "NO_COLOR": "1", "TERM": "dumb",
           "ZORV_DEFAULTSERVER": url}

    def run(*args):
        r = subprocess.run([zorv, *args], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60)
        return r.returncode, r.stdout.decode("utf-8", "replace")
    return run


def table_rows(text, title):
    """The rows of a help table ("  first   second" with continuation lines)
    below the line `title`, as (first column, joined second column)."""
    lines = text.splitlines()
    try:
        start = lines.index(title)
    except ValueError:
        return []
    rules = 0
    rows = []
    for line in lines[start + 1:]:
        if re.match(r"^ *-{3,}", line):
            rules += 1
            if rules == 3:
                break
            continue
        if rules < 2 or not line.strip():
            continue
        m = re.match(r"^  (\S(?:.*?\S)?)  +(\S.*)$", line)
        if m and not line.startswith("   "):
            rows.append([m.group(1), m.group(2).strip()])
        elif rows:
            rows[-1][1] += " " + line.strip()
    return rows


def definitions(source):
    folder = os.path.join(source, "src", "command", "clientregistry", "definitions")
    found = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name)) as f:
                d = json.load(f)
            words = d["action"] + (" " + d["objecttype"] if d.get("objecttype") else "")
            found[words] = d
    return found


def readme_environment(source):
    """The rows of the README's table of environment variables."""
    with open(os.path.join(source, "README.md")) as f:
        text = f.read()
    m = re.search(r"^## Environment variables\n(.*?)(?=^## )", text, re.S | re.M)
    if not m:
        fail("the README has no section 'Environment variables'")
    rows = []
    for line in m.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 2 and cells[0].startswith("`"):
            rows.append(cells)
    if not rows:
        fail("the README's environment table is empty")
    return rows


def option_symbol(key):
    # The value each option takes (the help list names none).
    return {"--config": "FILE", "--format": "FORMAT", "--jq": "EXPR", "--help": "[all]"}.get(key)


DESCRIPTION = """\
.B zorv
is the command-line client of the CLI server, an account-administration service.
A user logs in to a global account, chooses a target in the account hierarchy
(the global account, a directory below it, or a subaccount) and runs commands of
the form
.IR ACTION " " GROUP / OBJECT " " PARAMS ,
such as
.BR "zorv list accounts/subaccount" .
.PP
Almost none of the commands are built in: the client downloads a catalogue of
commands from the CLI server, keeps it in its cache and reads every command line
against it. It fills parameters from the current target and the settings, asks
for what is missing when a terminal is there to answer, sends the command to the
server and shows the answer as text, a table, an object listing or JSON. The
client commands below run locally.
.PP
The server's commands are described by
.B zorv help
(all of them by
.BR "zorv help all" ,
one by
.BR "zorv help ACTION GROUP/OBJECT" ).
Global options stand before the action. With
.B \\-\\-format json
the answer of every command, and the client's own state, is printed as JSON on
standard output and the error stream stays empty on success;
.B \\-\\-jq
filters that JSON with a jq expression. Questions, status lines and messages go
to the error stream then, so that standard output can be piped.
.PP
When a question meets the end of input in a run without a terminal, the error
names the parameter that answers it on the command line;
.B \\-\\-password\\-stdin
reads the password for
.B zorv login
from a pipe. TAB completion for bash, zsh, fish and PowerShell is installed by
.BR "zorv enable autocomplete" .
"""

FILES = [
    ("$XDG_CONFIG_HOME/Ostrel/zorv/config.json",
     "The configuration: server URL, user, target, settings, trusted servers, the shells set up "
     "for completion (`~/.config` when `XDG_CONFIG_HOME` is not set). Another file is chosen "
     "with `--config` or `ZORV_CLIENTCONFIG`. Written whole with mode 0600."),
    ("config.json.lock",
     "Beside the configuration file: the lock held while a run saves it, so that parallel runs "
     "keep each other's changes."),
    ("$XDG_CACHE_HOME/Ostrel/zorv/",
     "The cache root (`~/.cache` when `XDG_CACHE_HOME` is not set); below it one folder per "
     "configuration file, named by a digest of its path."),
    ("$XDG_CACHE_HOME/Ostrel/zorv/HASH/commands.json, commands.index",
     "The cached command catalogue of the server and its index."),
    ("$XDG_CACHE_HOME/Ostrel/zorv/HASH/session",
     "The session identifier when no credential store (Secret Service) can keep it, mode 0600."),
    ("$XDG_CACHE_HOME/Ostrel/zorv/cachedirhealthcheck",
     "The health marker rewritten at every run; when it cannot be written, zorv warns that the "
     "cache folder is not writable."),
]

EXIT_STATUS = [
    ("0", "OK: the command succeeded."),
    ("1", "ERROR: bad input, a local problem or a protocol problem (also a failing `--jq` "
          "expression)."),
    ("2", "FAILED: the operation failed on the server or could not be done."),
    ("3", "CANCELED: the user declined or aborted, the server is busy, or a value was refused."),
    ("128+N", "The run was ended by signal N (130 for SIGINT, 143 for SIGTERM); the terminal "
              "is restored first."),
]

EXAMPLES = [
    ("Log in from a script, the password piped in:",
     "printf '%s\\n' \"$PW\" | zorv login --user alice --password-stdin "
     "--url https://cli.example --subdomain my-ga"),
    ("Target a subaccount for the commands that follow:",
     "zorv target --subaccount 545097af-f930-4e0c-88b8-e3c87cc8307a"),
    ("List the subaccounts as a table:", "zorv list accounts/subaccount"),
    ("Print the ID of every subaccount, one a line:",
     "zorv --jq '.value[].guid' list accounts/subaccount"),
    ("The client's state as JSON:", "zorv --format json --info | jq ."),
    ("Set up TAB completion for bash:", "zorv enable autocomplete bash"),
]


def main():
    if len(sys.argv) != 7:
        fail("usage: manpage.py ZORV SANDBOX OUTPUT WORKDIR VERSION SOURCEDIR")
    zorv, sandbox, output, work, version, source = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "home"))
    proc, url = start_sandbox(sandbox, work)
    try:
        run = runner(zorv, work, url)
        code, version_line = run("--version")
        if code != 0:
            fail(zorv + " --version failed")
        product = re.sub(r" *\(.*$", "", version_line.strip())
        code, all_help = run("help", "all")
        if code != 0:
            fail(zorv + " help all failed")
        options = table_rows(all_help, "Options:")
        commands = table_rows(all_help, "General actions:")
        if not options or not commands:
            fail("the help lists no options or no client commands")
        usages = {}
        for words, _ in commands:
            _, page = run("help", *words.split())
            m = re.search(r"^Usage: (zorv .*)$", page, re.M)
            usages[words] = m.group(1) if m else None
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait()
    defs = definitions(source)
    environment = readme_environment(source)

    out = []
    out.append('.TH ZORV 1 "" "zorv %s" "User Commands"' % version)
    # Long options stay whole: no hyphenation, lines not stretched.
    out.append(".nh")
    out.append(".ad l")
    out.append(".SH NAME")
    out.append("zorv \\- " + roff(product))
    out.append(".SH SYNOPSIS")
    out.append(".B zorv")
    out.append("[\\fIOPTIONS\\fR] \\fIACTION\\fR [\\fIGROUP\\fR/\\fIOBJECT\\fR] [\\fIPARAMS\\fR]")
    out.append(".SH DESCRIPTION")
    out.append(DESCRIPTION.rstrip("\n"))
    out.append(".SH OPTIONS")
    for key, text in options:
        symbol = option_symbol(key)
        out.append(".TP")
        out.append(".B " + roff(key) + (" \\fI" + roff(symbol) + "\\fR" if symbol else ""))
        out.append(roff(text) + ("." if not text.endswith(".") else ""))
    out.append(".SH CLIENT COMMANDS")
    for words, summary in commands:
        d = defs.get(words)
        out.append(".SS zorv " + roff(words))
        # (help's page is the general help, whose usage line is the synopsis)
        if usages.get(words) and not usages[words].startswith("zorv [OPTIONS] ACTION"):
            out.append(".B " + roff(usages[words]))
            out.append(".PP")
        help_ = (d or {}).get("help", {})
        out.append(roff(help_.get("summary", summary).rstrip(".") + "."))
        for line in help_.get("description", []):
            out.append(".PP")
            out.append(roff(line))
        parameters = sorted((d or {}).get("parameters", {}).values(),
                            key=lambda p: p.get("index", 0))
        for p in parameters:
            if p.get("hidden"):
                continue
            h = p.get("help", {})
            keys = ", ".join(roff(k) for k in p.get("keys", []))
            symbol = h.get("valueSymbol", "")
            if not keys:
                keys = "\\fI" + roff(symbol) + "\\fR"
                symbol = ""
            out.append(".TP")
            out.append(".B " + keys + (" \\fI" + roff(symbol) + "\\fR" if symbol else ""))
            lines = h.get("description", []) or [""]
            out.append(roff(lines[0]))
            for line in lines[1:]:
                out.append(".br")
                out.append(roff(line))
        for tip in help_.get("tips", []):
            out.append(".PP")
            out.append(roff(tip))
    out.append(".SH ENVIRONMENT")
    for names, effect in environment:
        out.append(".TP")
        out.append(".B " + roff(names.replace("`", "")))
        out.append(roff(effect[0].upper() + effect[1:]) + ("." if not effect.endswith(".") else ""))
    out.append(".SH FILES")
    for path, text in FILES:
        out.append(".TP")
        out.append(".I " + roff(path))
        out.append(roff(text))
    out.append(".SH EXIT STATUS")
    for code, text in EXIT_STATUS:
        out.append(".TP")
        out.append(".B " + roff(code))
        out.append(roff(text))
    out.append(".SH EXAMPLES")
    for text, command in EXAMPLES:
        out.append(".PP")
        out.append(roff(text))
        out.append(".PP")
        out.append(".RS")
        out.append(".nf")
        out.append("\\fB" + roff(command).replace('"', "\\(dq") + "\\fR")
        out.append(".fi")
        out.append(".RE")
    out.append(".SH SEE ALSO")
    out.append(".BR jq (1),")
    out.append(".BR bash (1),")
    out.append(".BR zsh (1),")
    out.append(".BR fish (1),")
    out.append(".BR xdg\\-open (1)")
    out.append(".PP")
    out.append("The command reference: https://help.ostrel.example/zorv/command\\-reference")
    page = "\n".join(out) + "\n"
    with open(os.path.join(work, "zorv.1"), "w") as f:
        f.write(page)
    tmp = output + ".tmp"
    with open(tmp, "wb") as f:
        f.write(gzip.compress(page.encode("utf-8"), 9, mtime=0))
    os.replace(tmp, output)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
