#!/usr/bin/env python3
"""Times zorv's target command side by side with curl fetching the same
hierarchy from the sandbox: interleaved runs, medians and ratios.

Usage: compare.py ZORV SANDBOX SEED REPETITIONS
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

LAST_SUBACCOUNT = "b0000000-0000-4000-8000-000000004999"


# zorv against curl fetching the same hierarchy.
GOAL = 1.5


def timed(argv, env, stdin=subprocess.DEVNULL):
    start = time.perf_counter()
    subprocess.run(argv, env=env, stdin=stdin, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000.0


def main(zorv, sandbox, seed, repetitions):
    home = tempfile.mkdtemp(prefix="zorv-bench-target-")
    env = {"HOME": home, "XDG_CONFIG_HOME": home + "/config", "XDG_CACHE_HOME": home + "/cache",
           "PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8", "NO_COLOR": "true"}
    server = subprocess.Popen([sandbox, "--port", "0", "--seed", seed], stdout=subprocess.PIPE,
                              text=True)
    try:
        url = server.stdout.readline().strip()
        # The sandbox writes a line per request; reading them on keeps it going.
        threading.Thread(target=lambda: [None for _ in server.stdout], daemon=True).start()
        subprocess.run([zorv, "login", "--url", url, "--user", "bench", "--password", "Bench-1",
                        "--subdomain", "bench-ga"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, check=True)
        session = ""
        for folder, _, files in os.walk(home + "/cache"):
            if "session" in files:
                with open(os.path.join(folder, "session"), encoding="utf-8") as f:
                    session = f.read().strip()
        if not session:
            sys.exit("no session after the login")
        # The version segment of server paths: "v" and the client version.
        version = re.search(r"v(\d+\.\d+\.\d+[\w.+-]*)", subprocess.run(
            [zorv, "--version"], env=env, capture_output=True, text=True).stdout)
        segment = "v" + version.group(1) if version else "v-1"

        # zorv's libcurl offers every encoding it can decode; "--compressed"
        # makes the curl tool offer the same, so both fetch the same bytes.
        def curl(name, body, compressed=True):
            return ["curl", "-s", "-o", "/dev/null", "-X", "POST"] + (
                ["--compressed"] if compressed else []) + [
                    "-H", "X-TAZU-SessionId: " + session, "-H", "X-TAZU-Subdomain: bench-ga",
                    "-H", "Content-Type: application/json", "-d", body,
                    url + "/client/" + segment + "/" + name]

        full = '{"paramValues":{}}'
        one = '{"paramValues":{"subaccount":"%s"}}' % LAST_SUBACCOUNT
        cases = [
            ("zorv target --hierarchy (first screen)", [zorv, "target", "--hierarchy"],
             curl("targetFull", full), curl("targetFull", full, False)),
            ("zorv target -sa X", [zorv, "target", "-sa", LAST_SUBACCOUNT],
             curl("target", one), curl("target", one, False)),
        ]
        # The screen goes to /dev/null and standard input is closed, so the
        # whole-tree run ends right after its first screen asked for a number.
        # "curl" fetches with the encodings zorv offers; "identity" without
        # compression, which shows what the server's compression costs.
        print("%-40s %9s %9s %7s %9s %7s" % ("case (median ms)", "zorv", "curl", "ratio",
                                              "identity", "ratio"))
        worst = 0.0
        for label, zorv_argv, curl_argv, plain_argv in cases:
            for argv in (zorv_argv, curl_argv, plain_argv):
                timed(argv, env)
            check = subprocess.run(curl_argv + ["-w", "%{http_code}"], env=env,
                                   capture_output=True, text=True, check=False)
            if check.stdout != "200":
                sys.exit("curl got " + check.stdout + " instead of 200")
            zorv_ms, curl_ms, plain_ms = [], [], []
            for _ in range(repetitions):
                zorv_ms.append(timed(zorv_argv, env))
                curl_ms.append(timed(curl_argv, env))
                plain_ms.append(timed(plain_argv, env))
            z, c, p = (statistics.median(v) for v in (zorv_ms, curl_ms, plain_ms))
            print("%-40s %9.2f %9.2f %7.2f %9.2f %7.2f" % (label, z, c, z / c, p, z / p))
            worst = max(worst, z / c)
        print("goal: each <= %.1f x curl: %s" % (GOAL, "met" if worst <= GOAL else "missed"))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]))
