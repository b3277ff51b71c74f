#!/usr/bin/env python3
"""fault_sweep.py: typical runs of the host edition, each run once for every fault
the fault layer can inject: the k-th platform call failing with each fault calls.txt
gives it, for every k, and a power cut right after the k-th call, for every k.

  fault_sweep.py --faults build/tests/faults/qorval_faults [--kind NAME]... [-j N]
                 [--every N] [--follow-every N] [--show N] [--tally]

The runs (--kind, every one when not given):
  install         the typical install: tests/faults/disk (WIN.INI with [fonts] and
                  [netscape] ini=, NETSCAPE.INI of a supported Netscape with [INTL],
                  the six fonts as small files in C:\\FONTS), the key Y
  install-blocks  the same with file blocks of 128 bytes, the least DOS
                  gives, and two fonts of several blocks (NTEXTMON.TTF two whole
                  blocks, NTXTPRO.TTF two and a part), as real fonts are on DOS
  uninstall       --uninstall on the disk the typical install leaves
For each, a first run without faults counts the calls and gives the disk a normal
run leaves; every other run is judged by judge.py, and is followed, on copies of the
disk it left, by what README tells the user to do next: the run again (an old text
that a power cut left beside a missing WIN.INI or NETSCAPE.INI renamed back first),
and after an install also the uninstall. The run again must finish the job (after an
uninstall: nothing the record named is left), the uninstall after a stopped install
must take back what it did. Prints the number of runs and of losses; exit code 1
when there is a loss. --every N runs only every N-th k (a slice);
--tally also prints, for each platform call, its calls in the run and the runs that
fault them.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import calls  # noqa: E402
import host  # noqa: E402
import judge  # noqa: E402

DISK = os.path.join(HERE, 'disk')
PROGRAM = 'FONTS\\QORVAL.EXE'
FAULTS, _ = calls.read_table()
# A read reports less than the file holds where a file the run wrote is read back
# (the disk kept less than it was given), and where a font the run copies is read
# (its listing gave its size: a .TTF outside the font directory); on DOS a read of
# any other file comes back short only at its end, so there a short read is a
# shorter file, no fault (a font of the font directory that reads shorter than the
# record says is not the installation's, and stays).
READ_CALLS = ('DosRead', 'DosReadIntoBlock')
REFUSED_FAULT = 120  # the layer's exit code for a fault the call cannot take
LISTED_FONT = re.compile(rb'^ *([A-Z0-9_]+\.TTF) ==> ', re.M)


class Install:
    """A typical run the sweep goes over: the disk before it, the command and keys,
    and how a run under a fault is judged. The install is the model; another kind of
    run (an uninstall after an install, say) is a subclass that changes what differs:
    `prepare` (run the install there first), `options`, `keys`, `did_its_job`,
    `left_out`, `judge`; and an entry in KINDS."""
    name = 'install'
    cd = 'C:\\FONTS'
    path = 'C:\\DOS;C:\\WINDOWS'
    options = ()
    keys = b'Y'
    layer = {}  # settings of the fault layer for every run of this kind

    def prepare(self, drive, run):
        """Makes the copy of disk/ at `drive` the disk before the run. `run(options,
        keys)` runs the program there without faults and returns (exit code, console)."""

    def did_its_job(self, exit_code, console):
        """True when the run without faults did the whole job."""
        return exit_code == 0 and judge.claims_done(console, judge.NETSCAPE_INI)

    def judge(self, before, expected, after, console, exit_code, cut):
        """The problems of one run under a fault (judge.py)."""
        return judge.judge(before, expected, after, console, exit_code, cut)

    def follow_ups(self):
        """The runs README tells the user to make after one that did not finish, each
        (what, options, keys, check): `check(sweep, before, after, exit_code)` gives
        the problems of the disk that run leaves."""
        return [('the run again', self.options, self.keys, finished_install),
                ('the uninstall', ('--uninstall',), b'Y', taken_back)]

    # A fault in the directory search of the fonts is a shorter listing: the run then
    # installs the fonts it listed, and its job is what a normal run leaves on a disk
    # holding only those.
    def left_out(self, before, call, what, console):
        """The files of the disk before that a run under this fault had no sight of,
        so that it is judged against a normal run on the disk without them."""
        if call not in ('DosFindFirst', 'DosFindNext') or what == 'cut':
            return ()
        listed = {'FONTS\\' + n.decode('ascii') for n in LISTED_FONT.findall(console)}
        return tuple(sorted(p for p in before if p.startswith('FONTS\\') and p.endswith('.TTF')
                            and p not in listed))


class InstallInBlocks(Install):
    """The install with file blocks of 128 bytes and two fonts of several blocks:
    every copy loop and the read-back that reads the source again, block by block,
    and the text files read and written a block at a time."""
    name = 'install-blocks'
    layer = {'QORVAL_BLOCK_SIZE': '128'}
    SIZES = {'FONTS\\NTEXTMON.TTF': 256, 'FONTS\\NTXTPRO.TTF': 300}

    def prepare(self, drive, run):
        for path, size in self.SIZES.items():
            with open(os.path.join(drive, *path.split('\\')), 'r+b') as f:
                start = len(f.read())
                # No two blocks alike, so a block written twice or out of place shows.
                f.write(bytes((i * 7 + 13) % 251 for i in range(start, size)))


class Uninstall(Install):
    """The uninstall of the typical install: the install first, without faults, then
    --uninstall under each fault. The judge is the install's: WIN.INI and
    NETSCAPE.INI old or new, the backups whole, a font file whole or gone, and
    WIN.INI never naming one that is gone."""
    name = 'uninstall'
    options = ('--uninstall',)

    def prepare(self, drive, run):
        exit_code, console = run((), b'Y')
        if not super().did_its_job(exit_code, console):
            raise SweepError('the install before the uninstall did not do its job:\n'
                             + console.decode('cp862', 'replace'))

    def left_out(self, before, call, what, console):
        return ()

    def follow_ups(self):
        return [('the run again', self.options, self.keys, finished_uninstall)]


def sorted_lines(data):
    return sorted((data or b'').splitlines())


def font_files(tree):
    """The files of the font directory, but the run's temporary ones."""
    return {p: tree[p].data for p in tree if p.startswith(judge.FONT_DIRECTORY)
            and not judge.TEMPORARY.match(judge.base_of(p))}


def finished_install(sweep, before, after, exit_code):
    """The install run again has done the job of a normal run: the same fonts, .FOT
    files and INI lines (the [fonts] entries of two runs may stand in another order),
    the record naming the same."""
    normal, problems = sweep.normal, []
    if exit_code != 0:
        problems.append('it ends with exit code %d' % exit_code)
    if sorted_lines(judge.data_of(after, judge.WIN_INI)) != sorted_lines(judge.data_of(normal, judge.WIN_INI)):
        problems.append('WIN.INI is not what a normal run leaves')
    if judge.data_of(after, judge.NETSCAPE_INI) != judge.data_of(normal, judge.NETSCAPE_INI):
        problems.append('NETSCAPE.INI is not what a normal run leaves')
    got, meant = font_files(after), font_files(normal)
    record = judge.RECORD
    if sorted_lines(got.pop(record, None)) != sorted_lines(meant.pop(record, None)):
        problems.append('the record does not name what a normal run\'s names')
    if got != meant:
        problems.append('the font directory holds %s, a normal run %s' % (sorted(got), sorted(meant)))
    return problems


def recorded_left(record, after):
    """The files of the font directory that `record` names and that are still there."""
    files, _ = judge.record_names(record)
    return sorted(p for p in after if p.startswith(judge.FONT_DIRECTORY) and judge.base_of(p) in files)


def taken_back(sweep, before, after, exit_code):
    """The uninstall after a stopped install has taken back what it did: WIN.INI and
    NETSCAPE.INI as before it or as an install and uninstall leave them, nothing the
    record named left (but a font a power cut left cut short: not the file the
    installation meant to write, so it stays)."""
    problems = []
    if exit_code != 0:
        problems.append('it ends with exit code %d' % exit_code)
    for ini in judge.INI_FILES:
        if judge.data_of(after, ini) not in (judge.data_of(before, ini), judge.data_of(sweep.round_trip, ini)):
            problems.append('%s is neither as before the install nor as an uninstall leaves it' % ini)
    written = sweep.stopped_record
    for path in recorded_left(written, after):
        if judge.data_of(after, path) in (judge.data_of(sweep.normal, path), b''):
            problems.append('%s, which the record names, is left' % path)
    if judge.RECORD in after:
        problems.append('the record is left')
    return problems


def finished_uninstall(sweep, before, after, exit_code):
    """The uninstall run again has done the job: the INI files as a normal uninstall
    leaves them, nothing the record named left, nor the record, nor the directory."""
    normal, problems = sweep.normal, []
    if exit_code != 0:
        problems.append('it ends with exit code %d' % exit_code)
    for ini in judge.INI_FILES:
        if judge.data_of(after, ini) != judge.data_of(normal, ini):
            problems.append('%s is not what a normal uninstall leaves' % ini)
    left = recorded_left(judge.data_of(before, judge.RECORD), after)
    if left or judge.RECORD in after:
        problems.append('left of what the record named: %s' % (left + [judge.RECORD] * (judge.RECORD in after)))
    if judge.FONT_DIRECTORY[:-1] in after:
        problems.append('the font directory is left')
    return problems


KINDS = {kind.name: kind for kind in (Install(), InstallInBlocks(), Uninstall())}


class SweepError(Exception):
    pass


def parse_trace(lines):
    """calls N and the lines "K NAME ARGUMENT" of a fault layer's log: (N, [(name,
    argument)], one per counted call in order; the results, "= RESULT", and the
    calls passed through uncounted, "- NAME ARGUMENT", are left out)."""
    count = int(lines[0].split()[1])
    trace = [tuple((line.split(' ', 2) + [''])[1:3]) for line in lines[1:]
             if not line.startswith(('- ', '= '))]
    if len(trace) != count:
        raise SweepError('the log counts %d calls and lists %d' % (count, len(trace)))
    return count, trace


def faults_at(trace):
    """[(k, fault)] for every call of a run: each fault calls.txt gives its call and
    a power cut; a short read only on a read-back or a read of a font copied."""
    jobs, created = [], set()
    for k, (name, argument) in enumerate(trace, 1):
        if name not in FAULTS:
            raise SweepError('call %d is %s, which calls.txt gives no faults' % (k, name))
        faults = FAULTS[name]
        if name in READ_CALLS:
            words = argument.split()
            read = words[1].upper() if len(words) >= 3 else ''
            copied = read.endswith('.TTF') and judge.FONT_DIRECTORY not in read
            if read not in created and not copied:
                faults = [f for f in faults if f != 'short']
        if name == 'DosCreateNew':
            created.add(argument.upper())
        jobs += [(k, what) for what in faults + ['cut']]
    return jobs


def put_back_texts(drive, tree, before):
    """What README says after a power cut that left WIN.INI or NETSCAPE.INI missing:
    its old text, which lies beside it under a temporary name, renamed back."""
    for ini in judge.INI_FILES:
        if ini in tree:
            continue
        for path in tree:
            if judge.directory_of(path) == judge.directory_of(ini) and path not in before and \
                    judge.data_of(tree, path) == judge.data_of(before, ini):
                os.rename(os.path.join(drive, *path.split('\\')), os.path.join(drive, *ini.split('\\')))
                break


class Sweep:
    """The runs of one kind: its disk before, built once, and every run on a fresh
    copy of it."""

    def __init__(self, faults, kind, session):
        self.faults, self.kind, self.session = faults, kind, session
        self.template = os.path.join(tempfile.mkdtemp(dir=session), 'C')
        host.build_folder(self.template, DISK)
        with open(os.path.join(self.template, *PROGRAM.split('\\')), 'wb') as f:
            f.write(host.PROGRAM_PLACEHOLDER)
        work = tempfile.mkdtemp(dir=session)
        kind.prepare(self.template, lambda options, keys:
                     self.start(self.template, work, None, options, keys)[:2])
        shutil.rmtree(work)
        self.before = host.read_folder_tree(self.template, [PROGRAM])
        self.references = {}
        self.lock = threading.Lock()

    def start(self, drive, work, fault, options, keys):
        """The program on `drive`: (exit code, console, the layer's log lines)."""
        log = os.path.join(work, 'calls.log')
        env = {k: v for k, v in os.environ.items() if not k.startswith('QORVAL_')}
        env.update(self.kind.layer, QORVAL_FAULT_LOG=log)
        if fault:
            env['QORVAL_FAULT'] = fault
        done = subprocess.run([self.faults, '--drive', 'C=' + drive, '--cd', self.kind.cd,
                               '--path', self.kind.path, '--console', 'raw'] + list(options),
                              input=keys, env=env, capture_output=True, timeout=30)
        if done.returncode == REFUSED_FAULT:
            raise SweepError('the fault layer refuses %s: %s' % (fault, done.stderr.decode().strip()))
        with open(log) as f:
            return done.returncode, done.stdout, f.read().splitlines()

    def run(self, fault=None, leave_out=(), follow=False):
        """One run of the kind on a fresh copy of its disk, without the files
        `leave_out`; `fault` is 'K:WHAT' or None. (exit code, console, tree, log,
        and with `follow` the problems of the follow-up runs, [(what, problems)])."""
        work = tempfile.mkdtemp(dir=self.session)
        try:
            drive = os.path.join(work, 'C')
            shutil.copytree(self.template, drive)
            for path in leave_out:
                os.remove(os.path.join(drive, *path.split('\\')))
            exit_code, console, log = self.start(drive, work, fault, self.kind.options,
                                                 self.kind.keys)
            tree = host.read_folder_tree(drive, [PROGRAM])
            followed = []
            for what, options, keys, check in self.kind.follow_ups() if follow else ():
                copy = os.path.join(work, 'after')
                shutil.copytree(drive, copy)
                put_back_texts(copy, tree, self.before)
                stopped = host.read_folder_tree(copy, [PROGRAM])
                self.stopped_record = judge.data_of(stopped, judge.RECORD)
                code, _, _ = self.start(copy, work, None, options, keys)
                followed.append((what, check(self, stopped, host.read_folder_tree(copy, [PROGRAM]), code)))
                shutil.rmtree(copy)
            return exit_code, console, tree, log, followed
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def reference(self, leave_out):
        """The disk a normal run leaves when the files `leave_out` are out of its sight
        (they stay as they were)."""
        with self.lock:
            if leave_out not in self.references:
                _, _, tree, _, _ = self.run(None, leave_out)
                tree.update((p, self.before[p]) for p in leave_out)
                self.references[leave_out] = tree
            return self.references[leave_out]


def round_trip(sweep, normal):
    """The disk an uninstall leaves after the normal run (for an install: the INI
    files an install and an uninstall give back)."""
    work = tempfile.mkdtemp(dir=sweep.session)
    try:
        drive = os.path.join(work, 'C')
        shutil.copytree(sweep.template, drive)
        sweep.start(drive, work, None, sweep.kind.options, sweep.kind.keys)
        sweep.start(drive, work, None, ('--uninstall',), b'Y')
        return host.read_folder_tree(drive, [PROGRAM])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def sweep_kind(faults, kind, session, jobs_at_once, every, follow_every):
    """Every fault of one kind of run. The figures and the runs found wanting."""
    started = time.time()
    sweep = Sweep(faults, kind, session)
    before = sweep.before
    exit_code, console, normal, log, _ = sweep.run()
    sweep.normal = normal
    sweep.round_trip = round_trip(sweep, normal)
    if not kind.did_its_job(exit_code, console):
        raise SweepError('%s: the run without faults did not do its job (exit code %d):\n%s'
                         % (kind.name, exit_code, console.decode('cp862', 'replace')))
    mistaken = kind.judge(before, normal, normal, console, exit_code, False)
    if mistaken:
        raise SweepError('%s: the checks find fault with a run without faults: %s'
                         % (kind.name, mistaken))
    count, trace = parse_trace(log)
    sweep.references[()] = normal
    jobs = [(k, what) for k, what in faults_at(trace) if (k - 1) % every == 0]

    def one(job):
        k, what = job
        follow = jobs.index(job) % follow_every == 0
        exit_code, console, tree, log, followed = sweep.run('%d:%s' % (k, what), follow=follow)
        # The fault met the call the normal run made at k only if the run got there
        # the same way.
        if parse_trace(log)[1][:k] != trace[:k]:
            raise SweepError('%s: the run with fault %d:%s does not repeat the calls before it'
                             % (kind.name, k, what))
        leave_out = kind.left_out(before, trace[k - 1][0], what, console)
        expected = sweep.reference(leave_out) if leave_out else normal
        problems = kind.judge(before, expected, tree, console, exit_code, what == 'cut')
        # A shorter listing took another path (another pair, say) on purpose: what
        # follows it is not held to a normal run's end.
        if not leave_out:
            problems += [('loss', 'after it, %s: %s' % (run, '; '.join(found)))
                         for run, found in followed if found]
        return job, exit_code, judge.done(expected, tree, exit_code), problems

    found = {'losses': [], 'litter': [], 'unfinished': [], 'notes': [], 'done': 0,
             'followed': sum(1 for i in range(len(jobs)) if i % follow_every == 0) * len(kind.follow_ups())}
    with concurrent.futures.ThreadPoolExecutor(max(1, jobs_at_once)) as pool:
        for (k, what), exit_code, was_done, problems in pool.map(one, jobs):
            call = ' '.join(trace[k - 1]).strip()
            losses = [text for sort, text in problems if sort == 'loss']
            if losses:
                found['losses'].append((k, call, what, losses))
            for sort in ('litter', 'unfinished'):
                found[sort] += [(k, call, what, text) for s, text in problems if s == sort]
            found['done'] += was_done
            if what != 'cut' and exit_code == 0 and not was_done and not losses:
                found['notes'].append((k, call, what))
    found.update(count=count, jobs=jobs, trace=trace, seconds=time.time() - started)
    return found


def tally(kind, found):
    """Each call of the run: how often the run makes it, and the runs that fault it."""
    names = [name for name, _ in found['trace']]
    print('%s: %-22s %5s %5s' % (kind, 'call', 'calls', 'runs'))
    for name in sorted(set(names), key=names.index):
        runs = sum(found['trace'][k - 1][0] == name for k, _ in found['jobs'])
        print('%s: %-22s %5d %5d' % (kind, name, names.count(name), runs))


def report(kind, found, show):
    for k, call, what, losses in found['losses'][:show]:
        print('LOSS %s: call %d (%s), fault %s:' % (kind, k, call, what))
        for text in losses:
            print('    ' + text)
    if len(found['losses']) > show:
        print('... and %d more runs with losses' % (len(found['losses']) - show))
    for k, call, what in found['notes']:
        print('note %s: call %d (%s), fault %s: exit code 0 on the path the fault chose, '
              'the job not wholly done, no loss' % (kind, k, call, what))
    for sort in ('litter', 'unfinished'):
        for k, call, what, text in found[sort][:show]:
            print('%s %s: call %d (%s), fault %s: %s' % (sort, kind, k, call, what, text))
    jobs = found['jobs']
    print('%s: %d platform calls; %d runs (%d faults, %d power cuts), followed by %d runs '
          'README tells of, in %.1f s'
          % (kind, found['count'], len(jobs), sum(w != 'cut' for _, w in jobs),
             sum(w == 'cut' for _, w in jobs), found['followed'], found['seconds']))
    print('%s: whole job done despite the fault: %d; exit code 0 with the job not wholly '
          'done: %d; runs leaving litter: %d; power cuts leaving a font cut short that '
          'nothing names: %d' % (kind, found['done'], len(found['notes']),
                                 len({l[:3] for l in found['litter']}),
                                 len({u[:3] for u in found['unfinished']})))
    print('%s: runs with a loss: %d' % (kind, len(found['losses'])))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--faults', required=True, help='the fault-layer program (qorval_faults)')
    parser.add_argument('--kind', action='append', choices=sorted(KINDS),
                        help='the run to sweep (repeatable; default: every one)')
    parser.add_argument('-j', type=int, default=os.cpu_count() or 1, help='parallel runs')
    parser.add_argument('--every', type=int, default=1, help='run only every N-th call')
    parser.add_argument('--follow-every', type=int, default=1,
                        help='follow only every N-th faulted run with the runs README tells of')
    parser.add_argument('--show', type=int, default=30, help='losses to show in full')
    parser.add_argument('--tally', action='store_true', help='the calls and runs of each call')
    args = parser.parse_args()
    faults = os.path.abspath(args.faults)
    # In memory where there is room: the runs commit every file they write, which a
    # disk makes slow and a memory file system does not.
    shm = '/dev/shm' if os.access('/dev/shm', os.W_OK) else None
    session = tempfile.mkdtemp(prefix='qorval-faults-', dir=shm)
    losses = 0
    try:
        for name in args.kind or list(KINDS):
            found = sweep_kind(faults, KINDS[name], session, args.j, max(1, args.every),
                               max(1, args.follow_every))
            report(name, found, args.show)
            if args.tally:
                tally(name, found)
            losses += len(found['losses'])
    except SweepError as error:
        sys.exit('error: %s' % error)
    finally:
        shutil.rmtree(session, ignore_errors=True)
    return 1 if losses else 0


if __name__ == '__main__':
    sys.exit(main())
