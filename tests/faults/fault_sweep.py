#!/usr/bin/env python3
"""fault_sweep.py: a typical install on the host edition, run once for every fault
the fault layer can inject: the k-th platform call failing with each fault calls.txt
gives it, for every k, and a power cut right after the k-th call, for every k.

  fault_sweep.py --faults build/tests/faults/qorval_faults [-j N] [--every N] [--show N]

The disk is tests/faults/disk (WIN.INI with [fonts] and [netscape] ini=, NETSCAPE.INI
of a supported Netscape with [INTL], the six fonts as small files in C:\\FONTS); the
key is Y. A first run without faults counts the calls and gives the disk a normal
run leaves; every other run is judged by judge.py. Prints the number of runs and of
losses; exit code 1 when there is a loss. --every N runs only every N-th k (a slice).
"""

import argparse
import concurrent.futures
import os
import re
import threading
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import calls  # noqa: E402
import host  # noqa: E402
import judge  # noqa: E402

DISK = os.path.join(HERE, 'disk')
CD = 'C:\\FONTS'
PATH = 'C:\\DOS;C:\\WINDOWS'
KEYS = b'Y'
PROGRAM = 'FONTS\\QORVAL.EXE'

# The faults each call can meet (calls.txt). A read reports less than the file holds
# only where a file the run wrote is read back (the disk kept less than it was
# given); on DOS a read of any other file comes back short only at its end, so there
# a short read is a shorter file, no fault.
FAULTS, _ = calls.read_table()
READ_CALLS = ('DosRead', 'DosReadCopyBuffer', 'DosReadCheckBuffer')
REFUSED_FAULT = 120  # the layer's exit code for a fault the call cannot take

# A fault in the directory search of the fonts is a shorter listing: the run then
# installs the fonts it listed, and its job is what a normal run leaves on a disk
# holding only those.
SCAN_CALLS = ('DosFindFirst', 'DosFindNext')
LISTED_FONT = re.compile(rb'^ *([A-Z0-9_]+\.TTF) ==> ', re.M)


def run_once(faults, workdir, fault=None, leave_out=()):
    """One install on a fresh copy of the disk, without the files `leave_out`;
    `fault` is 'K:WHAT' or None."""
    drive = os.path.join(workdir, 'C')
    host.build_folder(drive, DISK)
    for path in leave_out:
        os.remove(os.path.join(drive, *path.split('\\')))
    with open(os.path.join(drive, *PROGRAM.split('\\')), 'wb') as f:
        f.write(host.PROGRAM_PLACEHOLDER)
    log = os.path.join(workdir, 'calls.log')
    env = dict(os.environ, QORVAL_FAULT_LOG=log)
    env.pop('QORVAL_FAULT', None)
    if fault:
        env['QORVAL_FAULT'] = fault
    done = subprocess.run([faults, '--drive', 'C=' + drive, '--cd', CD, '--path', PATH,
                           '--console', 'raw'], input=KEYS, env=env, capture_output=True,
                          timeout=30)
    if done.returncode == REFUSED_FAULT:
        sys.exit('error: the fault layer refuses %s: %s' % (fault, done.stderr.decode().strip()))
    with open(log) as f:
        calls = f.read().splitlines()
    tree = host.read_folder_tree(drive, [PROGRAM])
    return done.returncode, done.stdout, tree, calls


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--faults', required=True, help='the fault-layer program (qorval_faults)')
    parser.add_argument('-j', type=int, default=os.cpu_count() or 1, help='parallel runs')
    parser.add_argument('--every', type=int, default=1, help='run only every N-th call')
    parser.add_argument('--show', type=int, default=30, help='losses to show in full')
    args = parser.parse_args()
    faults = os.path.abspath(args.faults)
    started = time.time()
    # In memory where there is room: the runs commit every file they write, which a
    # disk makes slow and a memory file system does not.
    shm = '/dev/shm' if os.access('/dev/shm', os.W_OK) else None
    session = tempfile.mkdtemp(prefix='qorval-faults-', dir=shm)
    try:
        before = host.read_folder_tree(DISK)
        work = tempfile.mkdtemp(dir=session)
        exit_code, console, normal, calls = run_once(faults, work)
        if exit_code != 0 or not judge.claims_done(console, judge.NETSCAPE_INI):
            sys.exit('error: the run without faults did not install (exit code %d):\n%s'
                     % (exit_code, console.decode('cp862', 'replace')))
        mistaken = judge.judge(before, normal, normal, console, exit_code, False)
        if mistaken:
            sys.exit('error: the checks find fault with a run without faults: %s' % mistaken)
        count = int(calls[0].split()[1])
        trace = {int(line.split(' ', 1)[0]): line.split(' ', 2)[1:] for line in calls[1:]}
        jobs, created = [], set()
        for k in range(1, count + 1):
            name, argument = (trace[k] + [''])[:2]
            if name not in FAULTS:
                sys.exit('error: call %d is %s, which calls.txt gives no faults' % (k, name))
            given = FAULTS[name]
            if name in READ_CALLS:
                words = argument.split()
                if len(words) < 3 or words[1].upper() not in created:
                    given = [f for f in given if f != 'short']
            if name == 'DosCreate':
                created.add(argument.upper())
            if (k - 1) % args.every == 0:
                jobs += [(k, what) for what in given + ['cut']]

        fonts = sorted(p for p in before if p.startswith('FONTS\\') and p.endswith('.TTF'))
        references = {(): normal}
        lock = threading.Lock()

        def reference_for(console):
            """The disk a normal run leaves when only the listed fonts are found."""
            listed = {'FONTS\\' + n.decode('ascii') for n in LISTED_FONT.findall(console)}
            unlisted = tuple(p for p in fonts if p not in listed)
            with lock:
                if unlisted not in references:
                    work = tempfile.mkdtemp(dir=session)
                    _, _, tree, _ = run_once(faults, work, None, unlisted)
                    tree.update((p, before[p]) for p in unlisted)
                    references[unlisted] = tree
                return references[unlisted]

        def one(job):
            k, what = job
            work = tempfile.mkdtemp(dir=session)
            try:
                exit_code, console, tree, _ = run_once(faults, work, '%d:%s' % (k, what))
                expected = normal
                if trace[k][0] in SCAN_CALLS and what != 'cut':
                    expected = reference_for(console)
                problems = judge.judge(before, expected, tree, console, exit_code, what == 'cut')
                return job, exit_code, judge.done(expected, tree, exit_code), problems
            finally:
                shutil.rmtree(work, ignore_errors=True)

        losses, litter, done_runs, absorbed = [], [], 0, []
        with concurrent.futures.ThreadPoolExecutor(max(1, args.j)) as pool:
            for (k, what), exit_code, was_done, problems in pool.map(one, jobs):
                call = ' '.join(trace[k])
                found = [text for kind, text in problems if kind == 'loss']
                if found:
                    losses.append((k, call, what, found))
                litter += [(k, call, what, text) for kind, text in problems if kind == 'litter']
                done_runs += was_done
                if what != 'cut' and exit_code == 0 and not was_done and not found:
                    absorbed.append((k, call, what))
    finally:
        shutil.rmtree(session, ignore_errors=True)

    for k, call, what, found in losses[:args.show]:
        print('LOSS call %d (%s), fault %s:' % (k, call, what))
        for text in found:
            print('    ' + text)
    if len(losses) > args.show:
        print('... and %d more runs with losses' % (len(losses) - args.show))
    for k, call, what in absorbed:
        print('note: call %d (%s), fault %s: exit code 0 on the path the fault chose, the job not wholly done, no loss'
              % (k, call, what))
    for k, call, what, text in litter[:args.show]:
        print('litter: call %d (%s), fault %s: %s' % (k, call, what, text))
    print('%d platform calls in a typical install; %d runs (%d faults, %d power cuts) in %.1f s'
          % (count, len(jobs), sum(w != 'cut' for _, w in jobs),
             sum(w == 'cut' for _, w in jobs), time.time() - started))
    print('whole job done despite the fault: %d; exit code 0 with the job not wholly done: %d; '
          'runs leaving litter: %d' % (done_runs, len(absorbed), len({l[:3] for l in litter})))
    print('runs with a loss: %d' % len(losses))
    return 1 if losses else 0


if __name__ == '__main__':
    sys.exit(main())
