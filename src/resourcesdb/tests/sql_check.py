#!/usr/bin/env python3
"""Answers the queries that SQL can express over resource records, independently of the query language.

Usage: sql_check.py RECORDS.json DATABASE.sqlite
RECORDS.json holds [{"label": ..., "tags": [[kind, value], ...]}, ...]. The schema goes in through the
sqlite3 command line; the rows go in and the answers come out through Python's sqlite3. Prints a JSON object
from query text to the ordered labels of the records that satisfy it.
"""
import json
import sqlite3
import subprocess
import sys

SCHEMA = """
CREATE TABLE records (id INTEGER PRIMARY KEY, label TEXT NOT NULL);
CREATE TABLE tags (record INTEGER NOT NULL REFERENCES records(id), kind TEXT NOT NULL, value TEXT NOT NULL);
CREATE INDEX tags_kind_value ON tags (kind, value COLLATE NOCASE);
"""


def has(kind, condition):
    """A record has a tag of `kind` (None: any kind) whose value satisfies `condition`."""
    kind_test = "" if kind is None else "t.kind = '%s' AND " % kind
    return "EXISTS (SELECT 1 FROM tags t WHERE t.record = r.id AND %s%s)" % (kind_test, condition)


EQUALS = "t.value = ? COLLATE NOCASE"
LIKE = "t.value LIKE ?"

# Query text -> (WHERE clause, parameters), written by hand from the meaning of each operator.
QUERIES = {
    "u:texture=": (has("u", EQUALS), ["texture"]),
    "n:d^": (has("n", LIKE), ["d%"]),
    "wood!": (has(None, LIKE), ["%wood%"]),
    "u:texture= wood!": (has("u", EQUALS) + " AND " + has(None, LIKE), ["texture", "%wood%"]),
    "u:texture=,alpha=": (has("u", EQUALS) + " OR " + has("u", EQUALS), ["texture", "alpha"]),
    "t:-metal!": ("NOT " + has("t", LIKE), ["%metal%"]),
    "s:project= n:gold!": (has("s", EQUALS) + " AND " + has("n", LIKE), ["project", "%gold%"]),
    "c:e$": (has("c", LIKE), ["%e"]),
    "n:wood=": (has("n", EQUALS), ["wood"]),
    "-brush! u:-alpha=,-texture=": (
        "NOT " + has(None, LIKE) + " AND (NOT " + has("u", EQUALS) + " OR NOT " + has("u", EQUALS) + ")",
        ["%brush%", "alpha", "texture"]),
}


def main():
    records_path, database_path = sys.argv[1], sys.argv[2]
    subprocess.run(["sqlite3", database_path], input=SCHEMA, text=True, check=True)
    with open(records_path, encoding="utf-8") as f:
        records = json.load(f)
    connection = sqlite3.connect(database_path)
    for index, record in enumerate(records):
        connection.execute("INSERT INTO records (id, label) VALUES (?, ?)", (index, record["label"]))
        connection.executemany("INSERT INTO tags (record, kind, value) VALUES (?, ?, ?)",
                               [(index, kind, value) for kind, value in record["tags"]])
    connection.commit()
    answers = {}
    for query, (where, parameters) in QUERIES.items():
        sql = "SELECT label FROM records r WHERE %s ORDER BY label COLLATE NOCASE, label" % where
        answers[query] = [row[0] for row in connection.execute(sql, parameters)]
    print(json.dumps(answers))


if __name__ == "__main__":
    main()
