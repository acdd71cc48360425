#!/usr/bin/env python3
"""The shared library exports its public interface and nothing else.

Lists the defined dynamic symbols of the library (nm -D --defined-only,
demangled) and fails on every symbol that no installed header declares:
anything outside the library's namespace (standard-library template
instances, helpers of other namespaces), free functions of the namespace
that no header declares at namespace level, and members of classes that no
header defines or whose definition does not declare them.
  check_exports.py <libtrivane2d.so> <folder of the installed headers>
"""
import glob
import os
import re
import subprocess
import sys

NAMESPACE = "ORVEL_TRIVANE2D"
SPECIAL = ("typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ",
           "non-virtual thunk to ", "virtual thunk to ", "guard variable for ")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


# Operators whose spelling holds angle brackets, hidden from the bracket
# counting below.
OPERATORS = {"operator<<": "operator@shl", "operator>>": "operator@shr", "operator<=": "operator@le",
             "operator>=": "operator@ge", "operator->": "operator@arrow", "operator<": "operator@lt",
             "operator>": "operator@gt"}


def hide_operators(name):
    return re.sub(r"operator(<<|>>|<=|>=|->|<|>)", lambda m: OPERATORS[m.group(0)], name)


def top_level_split(name):
    """Splits a qualified name at '::' outside template brackets."""
    parts, depth, cur, i = [], 0, "", 0
    while i < len(name):
        c = name[i]
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        if depth == 0 and name.startswith("::", i):
            parts.append(cur)
            cur, i = "", i + 2
            continue
        cur += c
        i += 1
    parts.append(cur)
    return parts


def qualified_name(symbol):
    """The qualified name of a demangled symbol, without parameters."""
    depth = 0
    for i, c in enumerate(symbol):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0 and not symbol[:i].endswith("operator"):
            return symbol[:i]
    return symbol


def class_bodies(headers):
    """Class name -> text of its definition(s) in the headers."""
    bodies = {}
    pattern = re.compile(r"\b(?:class|struct)\s+(?:CLASS_DECLSPEC\s+)?([A-Za-z_]\w*)\s*(?::[^;{]*)?\{")
    for text in headers:
        for m in pattern.finditer(text):
            depth, i = 1, m.end()
            while i < len(text) and depth > 0:
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            bodies[m.group(1)] = bodies.get(m.group(1), "") + text[m.end():i]
    return bodies


def namespace_level(text):
    """The text outside braces deeper than the namespace's own."""
    out, depth = [], 0
    for c in text:
        if c == "}":
            depth -= 1
        if depth <= 1:
            out.append(c)
        if c == "{":
            depth += 1
    return "".join(out)


def declares(text, member):
    if member.startswith("operator"):
        for spelled, hidden in OPERATORS.items():
            if member == hidden:
                member = spelled
        op = re.escape(member[len("operator"):].strip())
        return re.search(r"\boperator\s*" + op + r"\s*\(", text) is not None
    return re.search(r"(?<![\w.>])" + re.escape(member) + r"\s*\(", text) is not None


def main():
    lib, include_dir = sys.argv[1], sys.argv[2]
    headers = []
    for path in sorted(glob.glob(os.path.join(include_dir, "*.h"))):
        with open(path, encoding="utf-8") as f:
            headers.append(strip_comments(f.read()))
    if not headers:
        print("FAIL: no headers in " + include_dir)
        return 1
    bodies = class_bodies(headers)
    free = "\n".join(namespace_level(h) for h in headers)

    nm = subprocess.run(["nm", "-D", "-C", "--defined-only", lib], capture_output=True, text=True, check=True)
    symbols = []
    for line in nm.stdout.splitlines():
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[1] not in ("A",):
            symbols.append(fields[2])
    if not any(s.startswith(NAMESPACE + "::Trivane_2D::") for s in symbols):
        print("FAIL: the facade is not exported; is this the library?")
        return 1

    bad = []
    for sym in symbols:
        name = sym
        special = ""
        for prefix in SPECIAL:
            if name.startswith(prefix):
                special, name = prefix, name[len(prefix):]
                break
        parts = top_level_split(qualified_name(hide_operators(name)).replace("[abi:cxx11]", ""))
        if parts[0] != NAMESPACE or len(parts) < 2:
            bad.append(sym)
            continue
        if special:
            if len(parts) != 2 or parts[1] not in bodies:
                bad.append(sym)
            continue
        if len(parts) == 2:
            if not declares(free, parts[1]):
                bad.append(sym)
            continue
        cls, member = parts[1], parts[2]
        body = bodies.get(cls)
        if body is None or len(parts) != 3:
            bad.append(sym)
            continue
        if member in (cls, "~" + cls):
            continue
        if not declares(body, member):
            bad.append(sym)
    print("%d exported symbols" % len(symbols))
    if bad:
        print("FAIL: %d exported symbols that no installed header declares:" % len(bad))
        for sym in sorted(set(bad)):
            print("  " + sym)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
