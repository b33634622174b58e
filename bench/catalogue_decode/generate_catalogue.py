#!/usr/bin/python3
"""Writes a synthetic command catalogue of realistic shape.

Usage: generate_catalogue.py OUTPUT [SIZE_BYTES]
       generate_catalogue.py OUTPUT --commands COUNT [--merge CATALOGUE]

The document has the shape the CLI server delivers: groups with aliases and
summaries, object types with aliases, and per action a definition with
parameters (keys, help, context values, prompts), optionality and value
constraints with nested conditions, response mappings with table, object and
text renderings, a wait configuration and help texts. Keys are written in
lower camel case. Groups are added until the document reaches SIZE_BYTES
(default 5 MB); the output is the same for the same size. With --commands,
groups are added until the catalogue holds COUNT commands (the last group cut
to fit); --merge adds the groups of CATALOGUE (a served catalogue, whose
commands count towards COUNT), so that its commands can be run against the
server that serves them.
"""

import json
import random
import sys

WORDS = ("account directory subaccount entitlement service plan instance binding role "
         "collection user group label quota region provider environment destination "
         "certificate key token schedule job event audit usage cost report feature "
         "landscape tenant domain security policy trust configuration").split()
ACTIONS = ["list", "get", "create", "update", "delete", "assign", "unassign", "enable",
           "disable", "move", "subscribe", "unsubscribe", "register", "unregister"]
TYPES = ["string", "string", "string", "boolean", "json", "globalAccount", "directory",
         "subaccount"]
LOREM = ("the command works on the resources of the current target and shows the result "
         "as a table or as json when the output format is set the values are taken from the "
         "context unless they are given on the command line").split()


def sentence(rnd, low, high):
    words = [rnd.choice(LOREM) for _ in range(rnd.randint(low, high))]
    return " ".join(words).capitalize() + "."


def condition(rnd, names, depth=0):
    kind = rnd.choice(["set", "set", "equals", "not", "and", "or", "oneOf", "atMostOneOf"])
    if depth > 2 or kind == "set":
        return {"parameterSet": {"name": rnd.choice(names)}}
    if kind == "equals":
        return {"parameterEquals": {"name": rnd.choice(names), "value": rnd.choice(["true", "1"])}}
    if kind == "not":
        return {"not": {"subCondition": condition(rnd, names, depth + 1)}}
    if kind in ("and", "or"):
        return {kind: {"lhs": condition(rnd, names, depth + 1),
                       "rhs": condition(rnd, names, depth + 1)}}
    return {kind: {"subConditions": [condition(rnd, names, depth + 1)
                                     for _ in range(rnd.randint(2, 3))]}}


def parameter(rnd, name, index, positional):
    p = {
        "index": index,
        "optionality": rnd.choice(["mandatory", "optional", "constrained"]),
        "type": rnd.choice(TYPES),
        "help": {
            "valueSymbol": rnd.choice(["ID", "NAME", "[BOOL]", "JSON", "VALUE"]),
            "description": [sentence(rnd, 8, 25) for _ in range(rnd.randint(1, 3))],
        },
    }
    if positional:
        p["positional"] = True
    else:
        p["keys"] = ["--" + name, "-" + name[:2]]
    if rnd.random() < 0.3:
        p["contextValue"] = rnd.choice(["{globalAccount}", "{directory}", "{subaccount}",
                                        "{setting.format}"])
    if rnd.random() < 0.2:
        p["defaultValue"] = rnd.choice(["false", "10", "json"])
    if p["type"] == "boolean":
        p["keyOnlyValue"] = "true"
    if rnd.random() < 0.15:
        p["prompt"] = {"message": "Enter the value for {" + name + "}"}
    if rnd.random() < 0.1:
        p["argumentMode"] = "filePreferred"
    return p


def rendering(rnd, names):
    fmt = rnd.choice(["table", "object", "text", "json"])
    if fmt == "table":
        return {"format": "table", "rows": ".value[]",
                "columns": [{"label": w, "query": "." + w} for w in rnd.sample(WORDS, 5)]}
    if fmt == "object":
        return {"format": "object", "hideNullValues": rnd.random() < 0.5,
                "properties": [{"label": w, "query": "." + w} for w in rnd.sample(WORDS, 6)]}
    if fmt == "text":
        return {"format": "text", "text": "Created {." + rnd.choice(WORDS) + "} in {.region}."}
    return {"format": "json"}


def definition(rnd, action, index):
    count = rnd.randint(3, 12)
    names = [w + ("-id" if rnd.random() < 0.3 else "") for w in rnd.sample(WORDS, count)]
    params = {n: parameter(rnd, n, i, i == 0 and rnd.random() < 0.3) for i, n in enumerate(names)}
    d = {
        "index": index,
        "parameters": params,
        "parameterPriorities": rnd.sample(names, min(3, len(names))),
        "optionalityConstraints": [
            {"condition": condition(rnd, names), "ifViolatedPrint": sentence(rnd, 6, 14)}
            for _ in range(rnd.randint(1, 4))],
        "valueConstraints": [
            {"condition": condition(rnd, names), "ifViolatedPrint": sentence(rnd, 6, 14)}
            for _ in range(rnd.randint(0, 2))],
        "responseMappings": [
            {"case": [condition(rnd, names)],
             "response": [{"statusCodes": [200], "renderings": [rendering(rnd, names)]}]},
            {"case": [],
             "response": [
                 {"statusCodes": [200, 201], "category": "",
                  "renderings": [rendering(rnd, names), rendering(rnd, names)]},
                 {"statusCodes": [400, 404, 409], "category": "error", "renderings": []},
                 {"statusCodes": [500], "category": "failed",
                  "renderings": [{"format": "raw"}]}]}],
        "help": {
            "summary": sentence(rnd, 5, 10),
            "description": [sentence(rnd, 10, 30) for _ in range(rnd.randint(1, 3))],
            "examples": ["zorv " + action + " sample --" + names[-1] + " value"],
            "tips": [sentence(rnd, 6, 12)],
            "seeAlso": ["list " + rnd.choice(WORDS)],
            "furtherDocumentation": [{"description": "Reference",
                                      "link": "https://example.org/docs/" + action}],
        },
        "compatibility": {"mode": rnd.choice(["", "", "", "compatible"]), "message": ""},
    }
    if action in ("create", "delete", "move"):
        d["waitConfiguration"] = {
            "command": "get sample --id {.id}",
            "successStatusCodes": [200],
            "errorStatusCodes": [404],
            "okBooleanQuery": '.state == "OK"',
            "errorBooleanQuery": '.state == "FAILED"',
        }
    return d


def group(rnd, name):
    object_types = {}
    for i, word in enumerate(rnd.sample(WORDS, rnd.randint(4, 10))):
        actions = rnd.sample(ACTIONS, rnd.randint(3, 8))
        object_types[word] = {
            "aliases": [word[:3] + str(i)],
            "actions": {a: definition(rnd, a, j) for j, a in enumerate(actions)},
        }
    return {"aliases": [name[:4]], "summary": sentence(rnd, 4, 9), "objectTypes": object_types}


def command_count(groups):
    return sum(len(o["actions"]) for g in groups.values() for o in g["objectTypes"].values())


def by_commands(output, count, merge):
    rnd = random.Random(20240501)
    groups = {}
    if merge:
        with open(merge, encoding="utf-8") as f:
            groups.update(json.load(f)["groups"])
    total = command_count(groups)
    number = 0
    while total < count:
        name = "%s%d" % (rnd.choice(WORDS), number)
        number += 1
        g = group(rnd, name)
        for object_name in list(g["objectTypes"]):
            actions = g["objectTypes"][object_name]["actions"]
            for action in list(actions):
                if total >= count:
                    del actions[action]
                else:
                    total += 1
            if not actions:
                del g["objectTypes"][object_name]
        groups[name] = g
    with open(output, "w", encoding="utf-8") as out:
        json.dump({"groups": groups}, out, separators=(",", ":"))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if len(sys.argv) > 3 and sys.argv[2] == "--commands":
        merge = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--merge" else None
        by_commands(sys.argv[1], int(sys.argv[3]), merge)
        return
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 5 * 1024 * 1024
    rnd = random.Random(20240501)
    groups = {}
    text = ""
    number = 0
    while len(text) < size:
        name = "%s%d" % (rnd.choice(WORDS), number)
        groups[name] = group(rnd, name)
        number += 1
        if number % 4 == 0 or len(text) > size * 0.9:
            text = json.dumps({"groups": groups}, separators=(",", ":"))
    text = json.dumps({"groups": groups}, separators=(",", ":"))
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
