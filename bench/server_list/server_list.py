"""`zorv list accounts/subaccount` against the sandbox over HTTPS, side by side
with curl sending the same two requests (the conditional catalogue download and
the command) over one connection, in interleaved pairs. Prints the medians and
the median of the per-pair ratios against the goal of 1.3.

usage: server_list.py ZORV SANDBOX PAIRS
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request
import ssl

GOAL = 1.3
USER, PASSWORD, SUBDOMAIN = "alice", "Sandbox-Alice-1", "ostrel-demo"
COMMAND = ["list", "accounts/subaccount"]


def start_sandbox(sandbox, state):
    proc = subprocess.Popen([sandbox, "--port", "0", "--tls", "--test-controls",
                             "--state-dir", state],
                            stdout=subprocess.PIPE, text=True)
    url = proc.stdout.readline().strip()
    ca = proc.stdout.readline().strip().removeprefix("CA file: ")
    # The request lines are read away so that the sandbox never blocks on them.
    subprocess.Popen(["cat"], stdin=proc.stdout, stdout=subprocess.DEVNULL)
    return proc, url, ca


def control(url, ca, path, method="GET"):
    context = ssl.create_default_context(cafile=ca)
    request = urllib.request.Request(url + path, method=method)
    with urllib.request.urlopen(request, context=context) as answer:
        body = answer.read()
    return json.loads(body) if body else None


def curl_arguments(url, ca, requests):
    """One curl run that repeats the requests zorv sent, headers and body."""
    args = ["curl", "--silent", "--show-error", "--fail", "--cacert", ca, "--compressed"]
    first = True
    for r in requests:
        if not first:
            args.append("--next")
            args += ["--silent", "--show-error", "--cacert", ca, "--compressed"]
        first = False
        args += ["--output", "/dev/null", "--request", r["method"]]
        for name, value in r["headers"].items():
            if name.lower() in ("host", "content-length", "accept", "accept-encoding"):
                continue
            args += ["--header", f"{name}: {value}" if value else f"{name};"]
        if r["method"] == "POST":
            args += ["--data-binary", r["body"]]
        args.append(url + r["path"])
    return args


def timed(args, env):
    """Wall time and CPU time (user and system) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{args[0]} failed with exit code {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime


def compare(zorv_args, curl_args, env, pairs, label):
    """Runs zorv and curl in interleaved pairs and prints medians and ratios."""
    zorv_times, curl_times, ratios, cpu_ratios = [], [], [], []
    for i in range(pairs):
        # Alternating the order keeps any drift from favouring one side.
        if i % 2 == 0:
            z = timed(zorv_args, env)
            c = timed(curl_args, env)
        else:
            c = timed(curl_args, env)
            z = timed(zorv_args, env)
        zorv_times.append(z[0])
        curl_times.append(c[0])
        ratios.append(z[0] / c[0])
        cpu_ratios.append(z[1] / c[1] if c[1] > 0 else float("inf"))
    ratio = statistics.median(ratios)
    width = max(len(label), len("curl, the same two requests")) + 1
    print(f"{label + ':':<{width}} median {statistics.median(zorv_times) * 1000:.2f} ms")
    print(f"{'curl, the same two requests:':<{width}} median {statistics.median(curl_times) * 1000:.2f} ms")
    print(f"ratio (median of {pairs} pairs): {ratio:.2f}x (goal <= {GOAL}x) "
          f"{'met' if ratio <= GOAL else 'MISSED'}")
    # CPU time is less disturbed than wall time on a busy machine.
    print(f"CPU time ratio (median of {pairs} pairs): {statistics.median(cpu_ratios):.2f}x")


def run(zorv, sandbox, pairs, command, label, expect=""):
    """Logs in to a fresh sandbox, runs `zorv COMMAND` once (which caches the
    catalogue and must succeed and show `expect`), records the two requests
    the next run sends and compares zorv with curl sending them."""
    work = tempfile.mkdtemp(prefix="zorv-bench-")
    proc, url, ca = start_sandbox(sandbox, os.path.join(work, "state"))
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                   XDG_CACHE_HOME=home + "/.cache", SSL_CERT_FILE=ca, CURL_CA_BUNDLE=ca)
        for v in ("http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            env.pop(v, None)
        subprocess.run([zorv, "login", "--url", url, "--user", USER, "--password", PASSWORD,
                        "--subdomain", SUBDOMAIN], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        zorv_args = [zorv] + command
        shown = subprocess.run(zorv_args, env=env, capture_output=True, text=True)
        if shown.returncode != 0 or expect not in shown.stdout:
            sys.exit(f"{label} failed: " + shown.stdout + shown.stderr)
        control(url, ca, "/__sandbox/journal", "DELETE")
        timed(zorv_args, env)
        sent = control(url, ca, "/__sandbox/journal")["requests"]
        if len(sent) != 2:
            sys.exit(f"zorv sent {len(sent)} requests, expected 2")
        curl_args = curl_arguments(url, ca, sent)
        timed(curl_args, env)
        compare(zorv_args, curl_args, env, pairs, label)
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    zorv, sandbox, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    run(zorv, sandbox, pairs, COMMAND, "zorv list accounts/subaccount")


if __name__ == "__main__":
    main()
