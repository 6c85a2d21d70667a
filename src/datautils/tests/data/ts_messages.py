#!/usr/bin/env python3
"""Prints, one per line, the source texts of one context of a Qt .ts translation file."""
import sys
import xml.etree.ElementTree as ET

path, wanted = sys.argv[1], sys.argv[2]
for context in ET.parse(path).getroot().iter("context"):
    if context.findtext("name") == wanted:
        for message in context.iter("message"):
            print(message.findtext("source"))
