#!/usr/bin/env python3
"""Times `zorv get accounts/global-account` (a rendering made of jq queries)
against curl making the same two requests (the catalogue check with its
entity tag and the command request) over HTTPS against the sandbox.

Usage: compare.py ZORV SANDBOX [REPETITIONS]

Each repetition runs both, one after the other (interleaved pairs); the
medians of both and the median of the per-pair ratios zorv / curl are
printed with the goal.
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


def main():
    zorv, sandbox = sys.argv[1], sys.argv[2]
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    work = tempfile.mkdtemp(prefix="zorv-bench-get-")
    server = subprocess.Popen(
        [sandbox, "--port", "0", "--tls", "--test-controls", "--state-dir", work + "/state"],
        stdout=subprocess.PIPE, text=True)
    try:
        url = server.stdout.readline().strip()
        ca = server.stdout.readline().strip().removeprefix("CA file: ")
        # Drain the request lines so the sandbox never blocks on them.
        subprocess.Popen(["cat"], stdin=server.stdout, stdout=subprocess.DEVNULL)
        home = work + "/home"
        os.makedirs(home)
        env = {"HOME": home, "XDG_CONFIG_HOME": home + "/.config",
               "XDG_CACHE_HOME": home + "/.cache", "PATH": os.environ["PATH"],
               "SSL_CERT_FILE": ca, "CURL_CA_BUNDLE": ca, "NO_COLOR": "1"}
        subprocess.run([zorv, "login", "--url", url, "--user", "alice", "--password",
                        "Sandbox-Alice-1", "--subdomain", "ostrel-demo"], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        context = ssl.create_default_context(cafile=ca)

        def control(method, path):
            request = urllib.request.Request(url + path, method=method)
            with urllib.request.urlopen(request, context=context) as answer:
                return answer.read()

        command = [zorv, "get", "accounts/global-account"]
        control("DELETE", "/__sandbox/journal")
        first = subprocess.run(command, env=env, capture_output=True, text=True)
        if first.returncode != 0 or "Display name" not in first.stdout:
            sys.exit("zorv get failed: " + first.stdout + first.stderr)
        # The same requests for curl, from the sandbox's journal.
        curl = ["curl", "-s", "-o", "/dev/null"]
        for i, r in enumerate(json.loads(control("GET", "/__sandbox/journal"))["requests"]):
            if i > 0:
                curl += ["--next", "-s", "-o", "/dev/null"]
            curl += ["-X", r["method"], "--compressed"]
            for name, value in r["headers"].items():
                if name not in ("host", "content-length", "accept-encoding"):
                    curl += ["-H", f"{name}: {value}"]
            if r["method"] == "POST":
                curl += ["--data-binary", r["body"]]
            curl.append(url + r["path"])

        def timed(args):
            start = time.perf_counter()
            done = subprocess.run(args, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            elapsed = (time.perf_counter() - start) * 1000
            if done.returncode != 0:
                sys.exit(" ".join(args[:3]) + " failed")
            return elapsed

        zorvTimes, curlTimes, ratios = [], [], []
        for _ in range(repetitions):
            z = timed(command)
            c = timed(curl)
            zorvTimes.append(z)
            curlTimes.append(c)
            ratios.append(z / c)
        ratio = statistics.median(ratios)
        print(f"{repetitions} interleaved pairs; medians in ms")
        print(f"  zorv get accounts/global-account  {statistics.median(zorvTimes):8.1f}")
        print(f"  curl, the same two requests       {statistics.median(curlTimes):8.1f}")
        print(f"  ratio (median of pairs)           {ratio:8.2f}   goal <= {GOAL}"
              f"  {'met' if ratio <= GOAL else 'MISSED'}")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
