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
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server_list"))
import server_list  # noqa: E402

COMMAND = ["get", "accounts/global-account"]


def main():
    zorv, sandbox = sys.argv[1], sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    server_list.run(zorv, sandbox, pairs, COMMAND, "zorv get accounts/global-account",
                    expect="Display name")


if __name__ == "__main__":
    main()
