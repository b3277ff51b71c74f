#!/usr/bin/env python3
"""run_contract.py: the platform contract test. Runs contract_main.cpp, built for DOS
(CONTRACT.EXE, in headless DOSBox on FAT images) and for the host (contract), on the
fixture disk of disk/ (C: and D:), once per entry of RUNS, and requires both outputs
to equal the sections of expected.txt.

expected.txt holds DOS's behaviour. Where DOSBox 0.74's FAT driver is known to differ
from MS-DOS, dosbox-deviations.txt maps the line DOSBox prints to the line DOS prints,
with the reason; the DOS output is read through that table, and an entry that DOSBox
no longer needs is an error too.

  run_contract.py --host build/tests/contract/contract --dos build/CONTRACT.EXE
  run_contract.py ... --update    (writes expected.txt from the DOS runs: DOS is the reference)
"""

import argparse
import concurrent.futures
import difflib
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import disk  # noqa: E402
import dosbox  # noqa: E402
import host  # noqa: E402
from disk import HarnessError  # noqa: E402

EXPECTED = os.path.join(HERE, 'expected.txt')
DEVIATIONS = os.path.join(HERE, 'dosbox-deviations.txt')
PROGRAM = 'CONTRACT.EXE'
ATTRIBUTES = {'C': [('+r', 'FIND\\READONLY.TXT'), ('+r', 'HIDE\\READONLY.TXT'),
                    ('+r', 'TEST\\READONLY.TXT'), ('+r', 'TEST\\RO_CREAT.TXT'),
                    ('+r', 'TEST\\RO_OPEN.TXT'), ('+r', 'TEST\\RO_DEL.TXT'), ('+r', 'TEST\\RO_REN.TXT'),
                    ('+h', 'HIDE\\HIDDEN.TXT')],
              'D': []}
F1 = b'\x00\x3b'  # a function key in the input file: 0, then its code (59)

# (title, keys, PATH or None for unset, current directory, programs). The first key
# chooses the part of the program: F file services, P the PATH walk, H hidden entries,
# I and B the interrupt handlers. Programs: both, dos (the host folders have no
# hidden files; disk images do), or machine (the DOS machine's own interrupts).
RUNS = [
    ('file services', b'F' + F1, None, 'C:\\TEST', 'both'),
    ('PATH unset, in C:\\TEST', b'P', None, 'C:\\TEST', 'both'),
    ('PATH unset, in C:\\WINDOWS', b'P', None, 'C:\\WINDOWS', 'both'),
    ('PATH C:\\DOS;C:\\WINDOWS', b'P', 'C:\\DOS;C:\\WINDOWS', 'C:\\TEST', 'both'),
    ('PATH C:\\WINDOWS\\;C:\\DOS;', b'P', 'C:\\WINDOWS\\;C:\\DOS;', 'C:\\TEST', 'both'),
    ('PATH ;C:\\DOS', b'P', ';C:\\DOS', 'C:\\TEST', 'both'),
    ('PATH c:\\windows', b'P', 'c:\\windows', 'C:\\TEST', 'both'),
    ('PATH C:\\', b'P', 'C:\\', 'C:\\TEST', 'both'),
    ('PATH C:\\DOS', b'P', 'C:\\DOS', 'C:\\TEST', 'both'),
    ('PATH D:\\DATA;C:\\WINDOWS', b'P', 'D:\\DATA;C:\\WINDOWS', 'C:\\TEST', 'both'),
    ('hidden entries', b'H', None, 'C:\\TEST', 'dos'),
    ('interrupt handlers', b'I', None, 'C:\\TEST', 'machine'),
    ('Ctrl-Break not held', b'B', None, 'C:\\TEST', 'machine'),
]


def folders():
    return {letter: os.path.join(HERE, 'disk', letter) for letter in ATTRIBUTES}


def run_dos(exe, keys, path, cd, workdir):
    drives = {l: disk.Disk(f, ATTRIBUTES[l]) for l, f in folders().items()}
    return dosbox.run(exe, disk.Setup(drives, cd, path, '6.22', PROGRAM, keys), workdir)


def run_host(binary, keys, path, cd, workdir):
    """The host has no hidden files: it runs on copies of the disks without them."""
    drives = {}
    for letter, folder in folders().items():
        visible = os.path.join(workdir, 'visible', letter)
        shutil.copytree(folder, visible)
        for flag, hidden in ATTRIBUTES[letter]:
            if flag == '+h':
                os.remove(os.path.join(visible, *hidden.split('\\')))
        drives[letter] = disk.Disk(visible, [a for a in ATTRIBUTES[letter] if a[0] != '+h'])
    return host.run(binary, disk.Setup(drives, cd, path, '6.22', PROGRAM, keys), workdir)


def console_lines(result):
    """The console as text lines; every line must end with CR LF."""
    text = result.console.decode('latin-1')
    lines = text.split('\r\n')
    problems = []
    if lines[-1]:
        problems.append('the console does not end with CR LF')
    lines = lines[:-1]
    if any('\n' in l or '\r' in l for l in lines):
        problems.append('a line break that is not CR LF')
    if result.exit_code != 0:
        problems.append('exit code %d, not 0' % result.exit_code)
    return lines, problems


def read_deviations():
    """Pairs of lines 'dosbox: LINE' (as DOSBox prints it) and 'dos: LINE' (as DOS
    does); '#' lines give the reason."""
    table, pending = {}, None
    with open(DEVIATIONS, encoding='latin-1') as f:
        for number, line in enumerate(f.read().splitlines(), 1):
            if line.startswith('dosbox: ') and pending is None:
                pending = line[len('dosbox: '):]
            elif line.startswith('dos: ') and pending is not None:
                table[pending] = line[len('dos: '):]
                pending = None
            elif line.strip() and not line.startswith('#'):
                sys.exit('error: %s:%d: want "dosbox: " then "dos: " lines' % (DEVIATIONS, number))
    return table


def read_expected():
    sections, title = {}, None
    if os.path.exists(EXPECTED):
        with open(EXPECTED, encoding='latin-1') as f:
            for line in f.read().splitlines():
                if line.startswith('== '):
                    title = line[3:]
                    sections[title] = []
                elif title is not None:
                    sections[title].append(line)
    return sections


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host build (contract)')
    parser.add_argument('--dos', required=True, help='the DOS build (CONTRACT.EXE)')
    parser.add_argument('-j', type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument('--update', action='store_true',
                        help='write expected.txt from the DOS runs (review it before committing)')
    args = parser.parse_args()
    for binary in (args.host, args.dos):
        if not os.path.isfile(binary):
            sys.exit('error: no such program: %s' % binary)

    jobs = [(run, which) for run in RUNS for which in ('dos', 'host')
            if run[4] in ('both', which) or (run[4] == 'machine' and which == 'dos')
            if not (args.update and which == 'host')]
    session = tempfile.mkdtemp(prefix='qorval-contract-')
    started = time.time()

    def one(job):
        (title, keys, path, cd, _), which = job
        workdir = tempfile.mkdtemp(dir=session)
        try:
            if which == 'dos':
                return console_lines(run_dos(os.path.abspath(args.dos), keys, path, cd, workdir))
            return console_lines(run_host(os.path.abspath(args.host), keys, path, cd, workdir))
        except HarnessError as error:
            return [], ['harness: %s' % error]
        finally:
            shutil.rmtree(workdir, ignore_errors=True)

    try:
        with concurrent.futures.ThreadPoolExecutor(max(1, args.j)) as pool:
            outcomes = list(pool.map(one, jobs))
    finally:
        shutil.rmtree(session, ignore_errors=True)

    deviations, used = read_deviations(), set()
    for i, ((title, *_), which) in enumerate(jobs):
        if which == 'dos':
            lines, problems = outcomes[i]
            used.update(l for l in lines if l in deviations)
            outcomes[i] = ([deviations.get(l, l) for l in lines], problems)
    stale = sorted(set(deviations) - used)

    if args.update:
        with open(EXPECTED, 'w', encoding='latin-1') as f:
            for ((title, *_), which), (lines, problems) in zip(jobs, outcomes):
                for problem in problems:
                    print('%s [%s]: %s' % (title, which, problem))
                f.write('== %s\n' % title + ''.join(l + '\n' for l in lines))
        print('wrote %s from the DOS runs; review it' % EXPECTED)
        return 0

    expected = read_expected()
    passed = failed = 0
    for ((title, *_), which), (lines, problems) in zip(jobs, outcomes):
        if title not in expected:
            problems.append('expected.txt has no section "== %s"' % title)
        elif lines != expected[title]:
            diff = difflib.unified_diff(expected[title], lines, 'expected', which, lineterm='')
            problems.append('output differs:\n' + '\n'.join('    ' + l for l in diff))
        if problems:
            failed += 1
            print('FAIL %s [%s]' % (title, which))
            for problem in problems:
                print('  ' + problem)
        else:
            passed += 1
            print('ok   %s [%s]' % (title, which))
    if stale:
        failed += 1
        print('FAIL dosbox-deviations.txt: DOSBox no longer prints these lines:')
        for line in stale:
            print('    ' + line)
    print('%d runs in %.1f s' % (len(jobs), time.time() - started))
    print('contract: %d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
