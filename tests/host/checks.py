"""checks.py: runs named checks, each giving a list of problems, and reports them
in the closing-line form ctest and people read: 'N passed, N failed'; and the
snapshot of a drive folder that a check compares before and after a run."""

import os


def run_checks(checks):
    """Runs (name, check) pairs; returns the exit code (1 when any check failed)."""
    failed = 0
    for what, check in checks:
        problems = check()
        print('%s %s' % ('FAIL' if problems else 'ok  ', what))
        for p in problems:
            print('    ' + p)
        failed += bool(problems)
    print('%d passed, %d failed' % (len(checks) - failed, failed))
    return 1 if failed else 0


def snapshot(root):
    """Every file and directory under `root` with its bytes."""
    found = {}
    for base, dirs, files in os.walk(root):
        for name in dirs:
            found[os.path.relpath(os.path.join(base, name), root)] = None
        for name in files:
            with open(os.path.join(base, name), 'rb') as f:
                found[os.path.relpath(os.path.join(base, name), root)] = f.read()
    return found
