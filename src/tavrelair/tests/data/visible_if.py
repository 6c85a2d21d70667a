#!/usr/bin/env python3
"""An independent evaluator of input visibility expressions, for cross-checking the framework's own.

Prints COUNT generated expressions (well-formed ones and malformed ones) with the visibility each gives,
"expression<TAB>0|1" per line, over these input values (32-bit floats, as tweaks store them):
a = 2, b = 0, c = -0.5, v = (0.25, 0.5, 0.75), f = 1. Any other name is an input nobody knows.

usage: visible_if.py COUNT SEED
"""

import random
import re
import struct
import sys

INPUTS = {"a": [2.0], "b": [0.0], "c": [-0.5], "v": [0.25, 0.5, 0.75], "f": [1.0]}
PRECEDENCE = [0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7]
TWO = {"||": 0, "&&": 1, "==": 2, "!=": 3, ">=": 5, "<=": 7}
ONE = {">": 4, "<": 6, "*": 10, "/": 11, "!": 14, "(": 15, "[": 15, ")": 16, "]": 16}
NUMBER = re.compile(r"(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?|(?i:infinity|inf|nan\([A-Za-z0-9_]*\)|nan)")
DOT_REF = re.compile(r"input\.([A-Za-z0-9_$]{1,127})")
BRACKET_REF = re.compile(r'input\["([A-Za-z0-9_$]{1,127})"\]')
BLANKS = " \t\n\v\f\r"


def f32(x):
    try:
        return struct.unpack("f", struct.pack("f", x))[0]
    except OverflowError:
        return float("inf") if x > 0 else float("-inf")


# Tokens: ("bool", b), ("float", x), ("op", code)
def next_token(text, pos):
    p = pos
    while p < len(text) and text[p] in BLANKS:
        p += 1
    if p < len(text) and text[p] == "+":
        return ("op", 8), p + 1
    if p < len(text) and text[p] == "-":
        return ("op", 9), p + 1
    m = NUMBER.match(text, p)
    if m:
        return ("float", f32(float(m.group(0)))), m.end()
    if text[p:p + 2] in TWO:
        return ("op", TWO[text[p:p + 2]]), p + 2
    if p < len(text) and text[p] in ONE:
        return ("op", ONE[text[p]]), p + 1
    m = DOT_REF.match(text, p) or BRACKET_REF.match(text, p)
    if m:
        name, end = m.group(1), m.end()
        if name not in INPUTS:
            return ("bool", True), end
        component = 0
        if text[end:end + 1] == "." and text[end + 1:end + 2] in ("x", "y", "z", "w"):
            component = "xyzw".index(text[end + 1])
            end += 2
        values = INPUTS[name]
        if component >= len(values):
            return "error", p
        return ("float", values[component]), end
    if text.startswith("true", p):
        return ("bool", True), p + 4
    if text.startswith("false", p):
        return ("bool", False), p + 5
    if p >= len(text):
        return "end", p
    return "error", p


def to_postfix(text):
    out, stack = [], []
    previous = ("op", 15)
    pos = 0
    while True:
        token, pos = next_token(text, pos)
        if token == "error":
            return []
        if token == "end":
            break
        if token[0] != "op":
            out.append(token)
            previous = token
            continue
        code = token[1]
        if code in (8, 9) and previous[0] == "op" and previous[1] <= 15:
            code = 12 if code == 9 else 13
        previous = ("op", code)
        if code == 15:
            stack.append(code)
        elif code == 16:
            while stack and stack[-1] != 15:
                out.append(("op", stack.pop()))
            if not stack:
                return []
            stack.pop()
        else:
            while stack and stack[-1] != 15 and PRECEDENCE[stack[-1]] >= PRECEDENCE[code]:
                out.append(("op", stack.pop()))
            stack.append(code)
    # An opening bracket never closed: the expression cannot be read.
    if 15 in stack:
        return []
    while stack:
        out.append(("op", stack.pop()))
    return out


def truth(v):
    if v[0] == "bool":
        return v[1]
    return v[1] != 0.0  # NaN != 0 holds


def number(v):
    if v[0] == "bool":
        return 1.0 if v[1] else 0.0
    return v[1]


def divide(a, b):
    if b == 0.0:
        if a != a or a == 0.0:
            return float("nan")
        negative = (a < 0) != (str(b)[0] == "-")
        return float("-inf") if negative else float("inf")
    return a / b


def evaluate(postfix):
    values = []
    for token in postfix:
        if token[0] != "op":
            values.append(token)
            continue
        code = token[1]
        if code >= 15:
            return True
        if code < 12:
            if len(values) < 2:
                return True
            right = values.pop()
            left = values.pop()
            a, b = number(left), number(right)
            if code == 0:
                values.append(("bool", truth(left) or truth(right)))
            elif code == 1:
                values.append(("bool", truth(left) and truth(right)))
            elif 2 <= code <= 7:
                r = [a == b, a != b, a > b, a >= b, a < b, a <= b][code - 2]
                values.append(("bool", r))
            else:
                if code == 8:
                    r = a + b
                elif code == 9:
                    r = a - b
                elif code == 10:
                    r = a * b
                else:
                    r = divide(a, b)
                values.append(("float", f32(r)))
        else:
            if not values:
                return True
            v = values.pop()
            if code == 12:
                values.append(("float", -number(v)))
            elif code == 13:
                values.append(("float", number(v)))
            else:
                values.append(("bool", not truth(v)))
    if not values:
        return True
    if len(values) != 1:
        return True
    return truth(values[0])


def visible(text):
    return evaluate(to_postfix(text))


def operand(r):
    choice = r.random()
    if choice < 0.35:
        name = r.choice(["a", "b", "c", "v", "f", "other", "A"])
        suffix = r.choice(["", "", "", ".x", ".y", ".z", ".w"])
        if r.random() < 0.3:
            return 'input["%s"]%s' % (name, suffix)
        return "input.%s%s" % (name, suffix)
    if choice < 0.75:
        return r.choice(["0", "1", "2", "3", "0.5", "0.25", ".5", "2.", "1e2", "2.5e-1", "0.1", "0.2", "0.3",
                         "1e40", "1e-50", "nan", "inf", "16", "-1"])
    return r.choice(["true", "false"])


def expression(r, depth):
    if depth <= 0 or r.random() < 0.3:
        return operand(r)
    kind = r.random()
    if kind < 0.15:
        return r.choice(["!", "-", "+"]) + " " * r.randint(0, 1) + expression(r, depth - 1)
    if kind < 0.3:
        opening, closing = r.choice([("(", ")"), ("[", "]"), ("[", ")"), ("(", "]")])
        return opening + expression(r, depth - 1) + closing
    op = r.choice(list(TWO) + [">", "<", "*", "/", "+", "-"])
    gap = " " * r.randint(0, 2)
    return expression(r, depth - 1) + gap + op + gap + expression(r, depth - 1)


JUNK = ["@", "foo", ".", "input.", 'input["a"', "input.v.q", "input.a.y", "truex", "(", ")", "]", "!!", "- -",
        "1 2", "input .a", "#", "in", "0x10", "input." + "n" * 128, "$", "nanx"]


def malformed(r):
    pieces = [expression(r, 2) for _ in range(r.randint(1, 3))]
    at = r.randint(0, len(pieces))
    pieces.insert(at, r.choice(JUNK))
    return r.choice(["", " "]).join(pieces)


def main():
    count, seed = int(sys.argv[1]), int(sys.argv[2])
    r = random.Random(seed)
    out = []
    for i in range(count):
        text = expression(r, r.randint(1, 5)) if i % 3 else malformed(r)
        out.append("%s\t%d" % (text, 1 if visible(text) else 0))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
