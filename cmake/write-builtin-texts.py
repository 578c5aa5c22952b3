#!/usr/bin/env python3
"""Writes the English language texts as a C++ table the program carries inside it.

The program falls back to these texts when a language file beside it is missing,
empty, damaged, or lacks a text id, so that no box is ever left without words.
Source: data/language/1033.lan.txt (UTF-8, INI sections, "id=text", a text with
spaces at either end in double quotes, as GetPrivateProfileStringW reads it).
Usage: write-builtin-texts.py SOURCE TARGET
"""
import os
import sys


def literal(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in '\\"':
            out.append('\\' + ch)
        elif 32 <= code < 127:
            out.append(ch)
        else:
            out.append('\\x%04X' % code)
            out.append('" L"')  # ends the escape before a following hex digit
    return 'L"' + ''.join(out) + '"'


def main():
    source, target = sys.argv[1], sys.argv[2]
    rows = []
    section = ''
    with open(source, encoding='utf-8-sig') as f:
        for line in f:
            line = line.rstrip('\r\n')
            if not line or line.startswith(';'):
                continue
            if line.startswith('['):
                section = line[1:line.index(']')]
                continue
            key, _, value = line.partition('=')
            value = value.strip()
            if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
                value = value[1:-1]
            rows.append('    {%s, %d, %s},' % (literal(section), int(key), literal(value[:259])))
    text = ('// Written at build time from data/language/1033.lan.txt: do not edit.\n'
            + '\n'.join(rows) + '\n')
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    temporary = target + '.tmp'
    with open(temporary, 'w', encoding='ascii', newline='\n') as f:
        f.write(text)
    os.replace(temporary, target)


if __name__ == '__main__':
    main()
