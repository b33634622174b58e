#!/usr/bin/env python3
"""Times `zorv get accounts/global-account` (a rendering made of jq queries)
against curl making the same two requests (the catalogue check with its
entity tag and the command request) over HTTPS against the sandbox, with the
sandbox and curl helpers of the server_list benchmark.

Usage: compare.py ZORV SANDBOX [PAIRS]

Interleaved pairs; the medians of both and the median of the per-pair ratios
zorv / curl are printed with the goal.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server_list"))
import server_list  # noqa: E402

COMMAND = ["get", "accounts/global-account"]


def main():
    zorv, sandbox = sys.argv[1], sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    work = tempfile.mkdtemp(prefix="zorv-bench-get-")
    proc, url, ca = server_list.start_sandbox(sandbox, os.path.join(work, "state"))
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                   XDG_CACHE_HOME=home + "/.cache", SSL_CERT_FILE=ca, CURL_CA_BUNDLE=ca)
        for v in ("http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            env.pop(v, None)
        subprocess.run([zorv, "login", "--url", url, "--user", server_list.USER, "--password",
                        server_list.PASSWORD, "--subdomain", server_list.SUBDOMAIN], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        zorv_args = [zorv] + COMMAND
        shown = subprocess.run(zorv_args, env=env, capture_output=True, text=True)
        if shown.returncode != 0 or "Display name" not in shown.stdout:
            sys.exit("zorv get failed: " + shown.stdout + shown.stderr)
        server_list.control(url, ca, "/__sandbox/journal", "DELETE")
        server_list.timed(zorv_args, env)
        sent = server_list.control(url, ca, "/__sandbox/journal")["requests"]
        if len(sent) != 2:
            sys.exit(f"zorv sent {len(sent)} requests, expected 2")
        curl_args = server_list.curl_arguments(url, ca, sent)
        server_list.timed(curl_args, env)
        server_list.compare(zorv_args, curl_args, env, pairs, "zorv get accounts/global-account")
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
