#!/usr/bin/env python3
"""Writes a sandbox seed with one user and one global account holding
directories of 10 subaccounts each: 5,000 subaccounts in 500 directories, or
SUBACCOUNTS (a multiple of 10) when given.

Usage: generate_seed.py OUTPUT [SUBACCOUNTS]"""
import json
import sys

SUBACCOUNTS_PER_DIRECTORY = 10


def main(path, subaccount_count=5000):
    directories = []
    for d in range(subaccount_count // SUBACCOUNTS_PER_DIRECTORY):
        subaccounts = []
        for s in range(SUBACCOUNTS_PER_DIRECTORY):
            n = d * SUBACCOUNTS_PER_DIRECTORY + s
            subaccounts.append({
                "guid": "b0000000-0000-4000-8000-%012d" % n,
                "displayName": "Subaccount %04d of directory %03d" % (n, d),
                "subdomain": "bench-sa-%04d" % n,
                "region": "eu10",
            })
        directories.append({
            "guid": "d0000000-0000-4000-8000-%012d" % d,
            "displayName": "Directory %03d" % d,
            "features": ["DEFAULT"],
            "subaccounts": subaccounts,
        })
    seed = {
        "regions": [{"region": "eu10", "displayName": "Europe", "infrastructure": "a",
                     "runtime": "containers", "trialAvailable": True}],
        "users": [{"userName": "bench", "password": "Bench-1", "mail": "bench@example.com",
                   "issuer": "accounts.sandbox.example", "globalAccounts": ["bench-ga"]}],
        "globalAccounts": [{"guid": "a0000000-0000-4000-8000-000000000000",
                            "subdomain": "bench-ga", "displayName": "Bench",
                            "directories": directories}],
    }
    with open(path, "w", encoding="utf-8") as out:
        json.dump(seed, out)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5000)
