"""calls.py: the table of calls.txt (what the fault layer does with each platform
call), and the calls platform/platform.h declares.

  calls.py    checks that the table lists every call of platform.h, and no other
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, 'calls.txt')
HEADER = os.path.join(HERE, '..', '..', 'platform', 'platform.h')
# What a row says of a call that the sweep does not fail.
PASSED = ('uncounted', 'cannot-fail', 'the-program')


def read_table(path=None):
    """{call: [fault, ...]} for the calls the layer counts, and {call: word} for the
    rest (uncounted, cannot-fail, the-program)."""
    path = path or TABLE
    faults, passed = {}, {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split('#', 1)[0].split()
            if not words:
                continue
            call, rest = words[0], words[1:]
            if call in faults or call in passed:
                raise ValueError('%s:%d: %s is listed twice' % (path, number, call))
            if not rest:
                raise ValueError('%s:%d: %s has no faults' % (path, number, call))
            if rest[0] in PASSED:
                if len(rest) > 1:
                    raise ValueError('%s:%d: %s: %s takes no faults' % (path, number, call, rest[0]))
                passed[call] = rest[0]
            else:
                faults[call] = rest
    return faults, passed


def declared_calls(path=None):
    """The functions platform.h declares inside its extern "C" block."""
    path = path or HEADER
    with open(path) as f:
        text = f.read()
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    block = re.search(r'extern\s+"C"\s*\{(.*)\}', text, re.S)
    if not block:
        raise ValueError('%s: no extern "C" block' % path)
    names = []
    for statement in block.group(1).split(';'):
        if '(' not in statement or '=' in statement.split('(', 1)[0]:
            continue
        name = re.search(r'(\w+)\s*\($', statement.split('(', 1)[0] + '(')
        if name:
            names.append(name.group(1))
    return names


def main():
    faults, passed = read_table()
    declared = declared_calls()
    listed = set(faults) | set(passed)
    missing = [c for c in declared if c not in listed]
    stale = sorted(listed - set(declared))
    for call in missing:
        print('%s is declared in platform.h, and calls.txt neither gives it faults nor '
              'marks it uncounted or cannot-fail' % call)
    for call in stale:
        print('%s is listed in calls.txt, and platform.h declares no such call' % call)
    if missing or stale:
        return 1
    print('%d platform calls: %d counted with faults, %d passed through uncounted, '
          '%d that cannot fail, %d the program\'s own'
          % (len(declared), len(faults), sum(w == 'uncounted' for w in passed.values()),
             sum(w == 'cannot-fail' for w in passed.values()),
             sum(w == 'the-program' for w in passed.values())))
    return 0


if __name__ == '__main__':
    sys.exit(main())
