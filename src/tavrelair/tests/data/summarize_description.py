#!/usr/bin/env python3
"""Summarises a package description as its reader must see it, independently of the reader: per kept graph,
its URL, its output uids, the identifiers of the inputs kept (kept global inputs first) and the outputs each
alters. Prints one line per graph: url|outputs|input:altered,...|..."""
import sys
import xml.etree.ElementTree as ET

DESCRIBED_TYPES = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}


def unsigned(text):
    text = (text or "").rstrip(" \t").lstrip()
    digits = ""
    for c in text:
        if not c.isdigit():
            break
        digits += c
    return int(digits) if digits else 0


def altered(element, output_uids):
    text = element.get("alteroutputs")
    if not text:
        return []
    return sorted(u for u in (unsigned(piece) for piece in text.split(",")) if u in output_uids)


def integer(text, default):
    try:
        return int(text.strip())
    except (AttributeError, ValueError):
        return default


root = ET.parse(sys.argv[1]).getroot()
globals_ = []
global_inputs = root.find("global/inputs")
if global_inputs is not None:
    globals_ = [e for e in global_inputs.findall("input") if e.get("identifier") in ("$time", "$normalformat")]
for graph in root.find("graphs").findall("graph"):
    outputs = graph.find("outputs")
    uids = [unsigned(o.get("uid")) for o in outputs.findall("output")] if outputs is not None else []
    if not uids:
        continue
    kept = []
    for e in globals_:
        alters = altered(e, set(uids))
        if alters:
            kept.append((e.get("identifier"), alters))
    inputs = graph.find("inputs")
    for e in inputs.findall("input") if inputs is not None else []:
        if integer(e.get("type"), -1) in DESCRIBED_TYPES:
            kept.append((e.get("identifier"), altered(e, set(uids))))
    fields = [graph.get("pkgurl", ""), ",".join(map(str, uids))]
    fields += ["%s:%s" % (name, ",".join(map(str, alters))) for name, alters in kept]
    print("|".join(fields))
