#!/usr/bin/env python3
"""Checks the GL state tables dumped by the diagnostics test against the expected table and the system's
OpenGL header.

Usage: check_gl_state_tables.py <dump> <expected> <glcorearb.h>
  dump:      lines "table<TAB>display name<TAB>kind<TAB>enumerant in decimal", in table order
  expected:  gl_state_tables.txt (table, name, kind, and for texture rows the enumerant name)
Every enumerant must be the value the header gives to its name: "GL_" + the display name with blanks as
underscores, or the name itself when it already starts with "GL_", or the listed enumerant name.
Prints each mismatch; exit code 0 when there is none.
"""
import re
import sys


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                rows.append(line.split("\t"))
    return rows


def header_values(path):
    values = {}
    pattern = re.compile(r"^#define\s+(GL_\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$")
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                values.setdefault(m.group(1), int(m.group(2), 0))
    return values


def enumerant_name(expected_row):
    if len(expected_row) > 3:
        return expected_row[3]
    name = expected_row[1]
    return name if name.startswith("GL_") else "GL_" + name.replace(" ", "_")


def main(dump_path, expected_path, header_path):
    dump = read_rows(dump_path)
    expected = read_rows(expected_path)
    values = header_values(header_path)
    failures = []
    if len(dump) != len(expected):
        failures.append("%d rows dumped, %d expected" % (len(dump), len(expected)))
    for i, (got, want) in enumerate(zip(dump, expected)):
        where = "row %d (%s %s)" % (i, want[0], want[1])
        if got[:3] != want[:3]:
            failures.append("%s: dumped %s" % (where, got[:3]))
            continue
        name = enumerant_name(want)
        if name not in values:
            failures.append("%s: %s is not in the header" % (where, name))
        elif int(got[3]) != values[name]:
            failures.append("%s: enumerant %s, the header's %s is %s" % (where, got[3], name, values[name]))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
