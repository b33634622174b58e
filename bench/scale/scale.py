#!/usr/bin/env python3
"""How the cost of a run grows with data it does not need: zorv side by side
with a reference command at several sizes, in interleaved pairs, with the
median of the per-pair ratios and the peak resident memory against the goals.

Usage: scale.py ZORV SANDBOX CATALOGUE_GENERATOR SEED_GENERATOR WORK

Catalogues of 100, 1,000, 5,000 and 20,000 commands (the synthetic generator's
groups added to the sandbox's own catalogue, which a served command needs):
  - `zorv list accounts/subaccount` vs curl repeating its two requests;
  - TAB on a parameter (no server): time at each size against the
    100-command time, in interleaved pairs, and peak memory;
  - the first login (which downloads the catalogue) vs curl repeating its
    requests; peak memory against the served catalogue;
  - `zorv help all` and `zorv help list accounts/subaccount` (both ask the
    server, here over plain HTTP, whether the cached catalogue is current)
    vs `cat` of the cache file.
Hierarchies of 5,000 and 50,000 subaccounts (the sandbox's answer recorded
once and then served at once by a fault rule):
  - `zorv target --hierarchy` up to its first screen vs `curl --compressed`
    of the same request; peak memory against the answer;
  - `zorv target -sa X` vs curl of the same request.

Tables of 10,000 and 100,000 rows (1,000,000 with ZORV_BENCH_LARGE=1):
  - `zorv list accounts/subaccount` answered at once by a fault rule with
    that many subaccounts vs `jq -r '.value[] | [...] | @tsv'` of the same
    answer from a file; from 100,000 rows peak memory against jq's.

Environment: SANDBOX_CATALOGUE (the sandbox's served catalogue), SCALE_CASES
(which of catalogue,hierarchy,table to run; default all; login runs only the
first-login rows of the catalogue sizes, tab only the list and TAB rows),
CATALOGUE_SIZES (the catalogue sizes to run, comma-separated; default all),
ZORV_BASELINE (a second zorv binary, such as one built before a change: its
first login is measured in the same run, right after, against the same curl,
and its TAB in the same interleaved rounds, from copies of the homes),
PAIRS (default 11; 5 at the largest
catalogue), CLIENT_CPUS (default 10,11) for zorv and the reference commands,
SERVER_CPUS (default 12,13) for the sandbox.
"""
import json
import os
import re
import shutil
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

CATALOGUE_SIZES = [100, 1000, 5000, 20000]
BASELINE = os.environ.get("ZORV_BASELINE", "")
HIERARCHY_SIZES = [5000, 50000]
TABLE_SIZES = [10000, 100000]
LARGE_TABLE_SIZES = [1000000]
TABLE_COLUMNS = ["guid", "displayName", "subdomain", "region", "allowBeta", "parentGUID", "state"]
USER, PASSWORD, SUBDOMAIN = "alice", "Sandbox-Alice-1", "ostrel-demo"
MIB = 1024.0 * 1024.0


def cpus(name, default):
    return {int(c) for c in os.environ.get(name, default).split(",") if c.strip()}


CLIENT_CPUS = cpus("CLIENT_CPUS", "10,11")
SERVER_CPUS = cpus("SERVER_CPUS", "12,13")


def timed(args, env, check=True):
    """Wall seconds and CPU seconds of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if check and code != 0:
        sys.exit(f"{' '.join(args[:4])} failed with exit code {code}")
    return wall, usage.ru_utime + usage.ru_stime


def peak(args, env, prepare=None):
    """Peak RSS (MiB) of one run, measured by /usr/bin/time: a child forked
    by this (large) Python process would report this process's memory."""
    if prepare:
        prepare()
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + args, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        return int(out.read().split()[-1]) / 1024.0


def pairs(a, b, env, count, prepare=None):
    """Interleaved pairs of runs of a and b; alternating the order keeps drift
    from favouring one side. prepare() runs before each run of a, untimed.
    Returns (median a ms, median b ms, median ratio, median CPU ratio, peak
    RSS of a in MiB)."""
    wa, wb, ratios, cpu_ratios = [], [], [], []
    for i in range(count):
        runs = {}
        for side in ((a, b) if i % 2 == 0 else (b, a)):
            if side is a and prepare:
                prepare()
            runs[id(side)] = timed(side, env)
        x, y = runs[id(a)], runs[id(b)]
        wa.append(x[0])
        wb.append(y[0])
        ratios.append(x[0] / y[0])
        cpu_ratios.append(x[1] / y[1] if y[1] > 0 else float("inf"))
    return (statistics.median(wa) * 1000, statistics.median(wb) * 1000, statistics.median(ratios),
            statistics.median(cpu_ratios), peak(a, env, prepare))


RESULTS = []


def report(case, size, zorv_ms, ref_ms, ratio, goal, rss_mib=None, rss_goal=None, extra=""):
    met = ratio <= goal if goal is not None else True
    if rss_goal is not None and rss_mib is not None:
        met = met and rss_mib <= rss_goal
    verdict = "" if goal is None and rss_goal is None else ("met" if met else "MISSED")
    goal_text = f"<= {goal:.2f}x" if goal is not None else ""
    rss_text = f"{rss_mib:7.1f} MiB" if rss_mib is not None else ""
    if rss_goal is not None:
        rss_text += f" (<= {rss_goal:.1f})"
    print(f"  {case:<34} {size:>7} {zorv_ms:9.1f} {ref_ms:9.1f} {ratio:6.2f}x {goal_text:>9}"
          f"  {rss_text:<24} {verdict} {extra}", flush=True)
    RESULTS.append((case, size, ratio, rss_mib, verdict))


def header(reference):
    print(f"  {'case':<34} {'size':>7} {'zorv ms':>9} {reference + ' ms':>9} {'ratio':>7}"
          f" {'goal':>9}  {'peak RSS of zorv':<24}", flush=True)


def start_sandbox(sandbox, args):
    proc = subprocess.Popen(["taskset", "-c", ",".join(map(str, sorted(SERVER_CPUS))), sandbox,
                             "--port", "0", "--test-controls"] + args,
                            stdout=subprocess.PIPE, text=True)
    url = proc.stdout.readline().strip()
    ca = None
    if "--tls" in args:
        ca = proc.stdout.readline().strip().removeprefix("CA file: ")
    # The request lines are read away so that the sandbox never blocks on them.
    subprocess.Popen(["cat"], stdin=proc.stdout, stdout=subprocess.DEVNULL)
    return proc, url, ca


def control(url, ca, path, method="GET", body=None):
    context = ssl.create_default_context(cafile=ca) if ca else None
    request = urllib.request.Request(url + path, method=method, data=body,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, context=context) as answer:
        text = answer.read()
    return json.loads(text) if text else None


def curl_arguments(url, ca, requests):
    """One curl run that repeats the requests zorv sent, headers and body."""
    common = ["--silent", "--show-error", "--compressed"] + (["--cacert", ca] if ca else [])
    args = ["curl", "--fail"] + common
    for n, r in enumerate(requests):
        if n:
            args += ["--next"] + common
        args += ["--output", "/dev/null"]
        args += ["--head"] if r["method"] == "HEAD" else ["--request", r["method"]]
        for name, value in r["headers"].items():
            if name.lower() in ("host", "content-length", "accept", "accept-encoding"):
                continue
            args += ["--header", f"{name}: {value}" if value else f"{name};"]
        if r["body"] or r["method"] in ("POST", "PUT", "PATCH"):
            args += ["--data-binary", r["body"]]
        args.append(url + r["path"])
    return args


def environment(home, ca=None):
    env = {"HOME": home, "XDG_CONFIG_HOME": home + "/config", "XDG_CACHE_HOME": home + "/cache",
           "PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8", "NO_COLOR": "1",
           "TERM": "dumb"}
    if ca:
        env.update(SSL_CERT_FILE=ca, CURL_CA_BUNDLE=ca)
    return env


def recorded(url, ca, run):
    """The requests that one call of run() sends."""
    control(url, ca, "/__sandbox/journal", "DELETE")
    run()
    return control(url, ca, "/__sandbox/journal")["requests"]


def cache_file(home):
    for folder, _, files in os.walk(home + "/cache"):
        if "commands.json" in files:
            return os.path.join(folder, "commands.json")
    sys.exit("no cached catalogue in " + home)


def catalogue_cases(zorv, sandbox, generator, work, size, count, homes, login_only=False,
                    tab_only=False):
    catalogue = os.path.join(work, f"catalogue-{size}.json")
    if not os.path.exists(catalogue) or os.path.getmtime(generator) > os.path.getmtime(catalogue):
        own = os.environ["SANDBOX_CATALOGUE"]
        subprocess.run([sys.executable, generator, catalogue, "--commands", str(size), "--merge",
                        own], check=True)
    served = os.path.getsize(catalogue)
    proc, url, ca = start_sandbox(sandbox, ["--tls", "--state-dir", os.path.join(work, "state")])
    try:
        with open(catalogue, "rb") as f:
            control(url, ca, "/__sandbox/config", "POST", b'{"catalogue":' + f.read() + b"}")
        home = os.path.join(work, f"home-{size}")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        homes[size] = home
        env = environment(home, ca)
        login = [zorv, "login", "--url", url, "--user", USER, "--password", PASSWORD,
                 "--subdomain", SUBDOMAIN]

        # The first login: a fresh home each time, so the catalogue is downloaded.
        fresh = os.path.join(work, "fresh")

        def clear_fresh():
            shutil.rmtree(fresh, ignore_errors=True)
            os.makedirs(fresh)

        # The goals of this table hold at the largest catalogue (help of one
        # command: at every size); the smaller sizes show how cost grows.
        largest = size == max(CATALOGUE_SIZES)
        if not tab_only:
            clear_fresh()
            fresh_env = environment(fresh, ca)
            sent = recorded(url, ca, lambda: timed(login, fresh_env))
            login_curl = curl_arguments(url, ca, sent)
            z, c, r, cpu, rss = pairs(login, login_curl, fresh_env, count, clear_fresh)
            report("first login vs curl", size, z, c, r, 1.5 if largest else None, rss,
                   2 * served / MIB if largest else None,
                   f"(CPU {cpu:.2f}x, served {served / MIB:.1f} MiB, {len(sent)} requests)")
            if BASELINE:
                base = [BASELINE] + login[1:]
                z, c, r, cpu, rss = pairs(base, login_curl, fresh_env, count, clear_fresh)
                report("first login (baseline) vs curl", size, z, c, r, None, rss, None,
                       f"(CPU {cpu:.2f}x)")
            if login_only:
                return

        timed(login, env)
        command = [zorv, "list", "accounts/subaccount"]
        timed(command, env)
        sent = recorded(url, ca, lambda: timed(command, env))
        z, c, r, cpu, rss = pairs(command, curl_arguments(url, ca, sent), env, count)
        report("list accounts/subaccount vs curl", size, z, c, r, 1.3 if largest else None, rss,
               None,
               f"(CPU {cpu:.2f}x, {len(sent)} requests)")
    finally:
        proc.terminate()
        proc.wait()
    if tab_only:
        return
    # The help pages ask the server whether the cached catalogue is current;
    # over plain HTTP, so that the comparison with cat is not one with the
    # TLS handshake.
    proc, url, _ = start_sandbox(sandbox, ["--state-dir", os.path.join(work, "state-http")])
    try:
        with open(catalogue, "rb") as f:
            control(url, None, "/__sandbox/config", "POST", b'{"catalogue":' + f.read() + b"}")
        home = os.path.join(work, f"help-home-{size}")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        env = environment(home)
        timed([zorv, "login", "--url", url, "--user", USER, "--password", PASSWORD,
               "--subdomain", SUBDOMAIN], env)
        cat = ["cat", cache_file(home)]
        largest = size == max(CATALOGUE_SIZES)
        for label, words, goal in (("help all vs cat", ["help", "all"], 8.0 if largest else None),
                                   ("help list TYPE vs cat",
                                    ["help", "list", "accounts/subaccount"], 4.0)):
            z, c, r, cpu, rss = pairs([zorv] + words, cat, env, count)
            report(label, size, z, c, r, goal, rss, None, f"(CPU {cpu:.2f}x)")
    finally:
        proc.terminate()
        proc.wait()


def tab_cases(zorv, homes, count):
    """TAB on a parameter at each size against the smallest, interleaved;
    with a baseline binary, its runs (on a copy of each home's cache folder,
    so that each binary keeps the index it writes) go in the same rounds."""
    words = ["list", "accounts/subaccount", "--autocomplete=ac:1:bash:--"]
    envs = {size: environment(home) for size, home in homes.items()}
    baseline = BASELINE
    if baseline:
        # Both binaries copied side by side: a file just linked in place
        # starts a few per cent slower than a copy, which would favour one.
        folder = os.path.dirname(homes[min(homes)])
        zorv = shutil.copy(zorv, os.path.join(folder, "zorv-tab"))
        baseline = shutil.copy(baseline, os.path.join(folder, "zorv-tab-baseline"))
    sides = [("", [zorv] + words, envs)]
    if baseline:
        base_envs = {}
        for size, home in homes.items():
            copy = home + "/cache-baseline"
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(home + "/cache", copy, symlinks=True)
            base_envs[size] = dict(envs[size], XDG_CACHE_HOME=copy)
            # The baseline's own index, written by its first run.
            timed([baseline] + words, base_envs[size], check=False)
        sides.append((" (baseline)", [baseline] + words, base_envs))
    smallest = min(homes)
    for size in sorted(homes):
        runs = []
        for label, request, side_envs in sides:
            runs.append((label, request, side_envs[size], side_envs[smallest]))
        times = {(n, which): [] for n in range(len(runs)) for which in ("big", "small")}
        ratios = {n: [] for n in range(len(runs))}
        versus = []
        for i in range(max(count, 21)):
            order = [(n, which) for n in range(len(runs)) for which in ("big", "small")]
            # Each round starts at another place of the order.
            shift = i % len(order)
            order = order[shift:] + order[:shift]
            got = {}
            for n, which in order:
                request, env = runs[n][1], runs[n][2 if which == "big" else 3]
                got[(n, which)] = timed(request, env)[0]
            for n in range(len(runs)):
                times[(n, "big")].append(got[(n, "big")])
                times[(n, "small")].append(got[(n, "small")])
                ratios[n].append(got[(n, "big")] / got[(n, "small")])
            if len(runs) > 1:
                versus.append(got[(0, "big")] / got[(1, "big")])
        for n, (label, request, env, _) in enumerate(runs):
            extra = ""
            if n == 0 and versus:
                extra = f"(vs baseline at this size {statistics.median(versus):.2f}x)"
            report(f"TAB on a parameter{label} vs {smallest}", size,
                   statistics.median(times[(n, "big")]) * 1000,
                   statistics.median(times[(n, "small")]) * 1000, statistics.median(ratios[n]),
                   1.5 if size == max(homes) and n == 0 else None, peak(request, env),
                   12.0 if size == max(homes) and n == 0 else None, extra)


def hierarchy_cases(zorv, sandbox, seed_generator, work, size, count):
    seed = os.path.join(work, f"seed-{size}.json")
    if not os.path.exists(seed) or os.path.getmtime(seed_generator) > os.path.getmtime(seed):
        subprocess.run([sys.executable, seed_generator, seed, str(size)], check=True)
    proc, url, _ = start_sandbox(sandbox, ["--seed", seed])
    try:
        home = os.path.join(work, f"target-home-{size}")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        env = environment(home)
        subprocess.run([zorv, "login", "--url", url, "--user", "bench", "--password", "Bench-1",
                        "--subdomain", "bench-ga"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        whole = [zorv, "target", "--hierarchy"]
        timed(whole, env, check=False)
        sent = [r for r in recorded(url, None, lambda: timed(whole, env, check=False))
                if r["path"].endswith("/targetFull")]
        if len(sent) != 1:
            sys.exit("target --hierarchy sent no targetFull request")
        # The sandbox's answer once, then served at once by a fault rule, so
        # that the time is the client's and the transfer's.
        args = curl_arguments(url, None, sent)
        answer_file = os.path.join(work, "answer.json")
        args[args.index("/dev/null")] = answer_file
        subprocess.run(args, check=True)
        with open(answer_file, encoding="utf-8") as f:
            answer = f.read()
        rule = {"method": "POST", "path": "*/targetFull", "count": 0, "status": 200,
                "backendStatus": "200", "contentType": "application/json", "body": answer}
        control(url, None, "/__sandbox/faults", "POST", json.dumps(rule).encode())
        sent = recorded(url, None, lambda: timed(whole, env, check=False))
        full = [r for r in sent if r["path"].endswith("/targetFull")]
        curl = curl_arguments(url, None, full)
        curl.remove("--fail")
        answer_mib = len(answer.encode()) / MIB
        wa, wb, ratios, cpu_ratios = [], [], [], []
        for i in range(count):
            runs = {}
            for side in ((whole, curl) if i % 2 == 0 else (curl, whole)):
                runs[id(side)] = timed(side, env, check=False)
            x, y = runs[id(whole)], runs[id(curl)]
            wa.append(x[0])
            wb.append(y[0])
            ratios.append(x[0] / y[0])
            cpu_ratios.append(x[1] / y[1] if y[1] > 0 else float("inf"))
        report("target --hierarchy vs curl", size, statistics.median(wa) * 1000,
               statistics.median(wb) * 1000, statistics.median(ratios), 1.5,
               peak(whole, env), 3 * answer_mib if size == max(HIERARCHY_SIZES) else None,
               f"(CPU {statistics.median(cpu_ratios):.2f}x, answer {answer_mib:.1f} MiB)")

        last = "b0000000-0000-4000-8000-%012d" % (size - 1)
        one = [zorv, "target", "-sa", last]
        timed(one, env)
        sent = recorded(url, None, lambda: timed(one, env))
        z, c, r, cpu, rss = pairs(one, curl_arguments(url, None, sent), env, count)
        report("target -sa X vs curl", size, z, c, r, 1.3 if size == max(HIERARCHY_SIZES) else None,
               rss, None,
               f"(CPU {cpu:.2f}x, {len(sent)} requests)")
        # The sandbox's own answer of the whole tree, without the fault rule.
        control(url, None, "/__sandbox/faults", "DELETE")
        start = time.perf_counter()
        subprocess.run(args, check=True)
        print(f"  the sandbox's own targetFull at {size}: "
              f"{(time.perf_counter() - start) * 1000:.0f} ms (goal < 1000 ms at 50000)",
              flush=True)
    finally:
        proc.terminate()
        proc.wait()


def subaccount_rows(count):
    rows = []
    for n in range(count):
        # About 250 bytes a row: 1,000,000 rows make an answer of about 250 MB.
        rows.append(json.dumps({
            "guid": "b0000000-0000-4000-8000-%012d" % n, "displayName": "Subaccount %d" % n,
            "subdomain": "bench-sa-%d" % n, "createdDate": 1700000000000 + n,
            "region": "eu10", "state": "OK", "allowBeta": n % 2 == 0,
            "parentGUID": "d0000000-0000-4000-8000-%012d" % (n // 10),
            "parentType": "DIRECTORY"}, separators=(",", ":")))
    return '{"value":[' + ",".join(rows) + "]}"


def table_cases(zorv, sandbox, work, sizes, count):
    proc, url, _ = start_sandbox(sandbox, [])
    try:
        home = os.path.join(work, "table-home")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        env = environment(home)
        subprocess.run([zorv, "login", "--url", url, "--user", USER, "--password", PASSWORD,
                        "--subdomain", SUBDOMAIN], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        command = [zorv, "list", "accounts/subaccount"]
        sent = recorded(url, None, lambda: timed(command, env))
        path = sent[-1]["path"]
        jq_filter = ".value[] | [" + ", ".join("." + c for c in TABLE_COLUMNS) + "] | @tsv"
        for size in sizes:
            body = subaccount_rows(size)
            answer = os.path.join(work, f"table-{size}.json")
            with open(answer, "w", encoding="utf-8") as f:
                f.write(body)
            control(url, None, "/__sandbox/faults", "DELETE")
            rule = {"method": "POST", "path": path, "count": 0, "status": 200,
                    "backendStatus": "200", "contentType": "application/json", "body": body}
            control(url, None, "/__sandbox/faults", "POST", json.dumps(rule).encode())
            del body, rule
            jq = ["jq", "-r", jq_filter, answer]
            wa, wb, ratios = [], [], []
            for i in range(count):
                runs = {}
                for side in ((command, jq) if i % 2 == 0 else (jq, command)):
                    runs[id(side)] = timed(side, env)
                x, y = runs[id(command)], runs[id(jq)]
                wa.append(x[0])
                wb.append(y[0])
                ratios.append(x[0] / y[0])
            report("table (list) vs jq -r @tsv", size, statistics.median(wa) * 1000,
                   statistics.median(wb) * 1000, statistics.median(ratios), 1.0,
                   peak(command, env), peak(jq, env) if size >= 100000 else None,
                   f"(answer {os.path.getsize(answer) / MIB:.1f} MiB)")
            os.remove(answer)
    finally:
        proc.terminate()
        proc.wait()


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    zorv, sandbox, generator, seed_generator, work = sys.argv[1:6]
    os.makedirs(work, exist_ok=True)
    default_pairs = int(os.environ.get("PAIRS", "11"))
    os.sched_setaffinity(0, CLIENT_CPUS)
    print(f"client on CPUs {sorted(CLIENT_CPUS)}, sandbox on CPUs {sorted(SERVER_CPUS)};"
          f" medians of {default_pairs} interleaved pairs (fewer at the largest sizes)")
    parts = os.environ.get("SCALE_CASES", "catalogue,hierarchy,table").split(",")
    sizes = os.environ.get("CATALOGUE_SIZES")
    catalogue_sizes = [int(n) for n in sizes.split(",")] if sizes else CATALOGUE_SIZES
    if "login" in parts and "catalogue" not in parts:
        print("-- first login, catalogue sizes (commands)")
        header("ref")
        for size in catalogue_sizes:
            count = default_pairs if size < 20000 else max(3, default_pairs // 2)
            catalogue_cases(zorv, sandbox, generator, work, size, count, {}, login_only=True)
    if "catalogue" in parts or "tab" in parts:
        print("-- catalogue sizes (commands)")
        header("ref")
        homes = {}
        for size in catalogue_sizes:
            count = default_pairs if size < 20000 else max(3, default_pairs // 2)
            catalogue_cases(zorv, sandbox, generator, work, size, count, homes,
                            tab_only="catalogue" not in parts)
        print("-- TAB, against the smallest catalogue")
        header("small")
        tab_cases(zorv, homes, default_pairs)
    if "hierarchy" in parts:
        print("-- hierarchy sizes (subaccounts)")
        header("curl")
        for size in HIERARCHY_SIZES:
            count = default_pairs if size < 50000 else max(3, default_pairs // 2)
            hierarchy_cases(zorv, sandbox, seed_generator, work, size, count)
    if "table" in parts:
        print("-- table sizes (rows)")
        header("jq")
        large = os.environ.get("ZORV_BENCH_LARGE") == "1"
        table_cases(zorv, sandbox, work, TABLE_SIZES, default_pairs)
        if large:
            table_cases(zorv, sandbox, work, LARGE_TABLE_SIZES, 3)
    missed = [r for r in RESULTS if r[4] == "MISSED"]
    print(f"scale: {len(RESULTS) - len(missed)} met, {len(missed)} MISSED")


if __name__ == "__main__":
    main()
