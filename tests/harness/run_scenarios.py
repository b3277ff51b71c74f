#!/usr/bin/env python3
"""run_scenarios.py: runs the scenarios of tests/scenarios on both programs, the host
edition (on drive folders, and on FAT images: image.py) and QORVAL.EXE in headless
DOSBox, and checks each against its expectation: console bytes, words on standard
error, exit code and the disk after. The format is in tests/scenarios/README.md.

  run_scenarios.py --host build/qorval --dos build/QORVAL.EXE [-j N] [NAME...]
  run_scenarios.py --list
  run_scenarios.py --host build/qorval --update NAME...   (writes the expectation)
"""

import argparse
import concurrent.futures
import difflib
import os
import re
import shutil
import sys
import tempfile
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import disk  # noqa: E402
import dosbox  # noqa: E402
import host  # noqa: E402
import image  # noqa: E402
from disk import HarnessError, KEEP  # noqa: E402

BACKENDS = {'host': host.run, 'image': image.run,
            'dos': lambda binary, setup, workdir: dosbox.run(binary, setup, workdir,
                                                             capture_errors=True)}

SCENARIOS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                          '..', 'scenarios'))
SETTINGS = ('cd', 'path', 'dos', 'program', 'args', 'only', 'disk', 'free', 'exit', 'order')


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, 'rb') as f:
        return f.read()


def host_takes_tail(args):
    """True when the host edition has an option for every word of a DOS command tail."""
    try:
        host.tail_options(args)
        return True
    except HarnessError:
        return False


def scenario_names():
    return sorted(n for n in os.listdir(SCENARIOS)
                  if os.path.isfile(os.path.join(SCENARIOS, n, 'scenario.txt')))


def load(name):
    folder = os.path.join(SCENARIOS, name)
    if not os.path.isfile(os.path.join(folder, 'scenario.txt')):
        raise HarnessError('no scenario %s (no %s/scenario.txt)' % (name, folder))
    settings, about = {}, ''
    for line in read(os.path.join(folder, 'scenario.txt')).decode('utf-8').splitlines():
        line = line.strip()
        if line.startswith('#') or not line:
            about = about or line.lstrip('# ')
            continue
        key, sep, value = line.partition('=')
        if not sep or key.strip() not in SETTINGS:
            raise HarnessError('%s/scenario.txt: unknown line %r' % (name, line))
        settings[key.strip()] = value.strip()
    if settings.get('only', 'both') not in ('both', 'dos', 'host'):
        raise HarnessError('%s: only= wants dos or host' % name)
    if settings.get('disk', 'normal') not in ('normal', 'small'):
        raise HarnessError('%s: disk= wants small' % name)
    before = os.path.join(folder, 'before')
    console = read(os.path.join(folder, 'console.expected'))
    return types.SimpleNamespace(
        name=name, folder=folder, about=about,
        cd=settings.get('cd', 'C:\\'), path=settings.get('path'),
        dos=settings.get('dos', '6.22'), program=settings.get('program', 'QORVAL.EXE'),
        args=settings.get('args', ''),
        only=settings.get('only', 'both'), disk=settings.get('disk', 'normal'),
        exit=int(settings.get('exit', '0')), order=settings.get('order', '').split(),
        free=int(settings['free']) if 'free' in settings else None,
        before=before if os.path.isdir(before) else None,
        attributes=disk.parse_attributes(
            read(os.path.join(folder, 'attributes.txt'), b'').decode('utf-8')),
        keys=read(os.path.join(folder, 'keys'), b''), console=console,
        errors=read(os.path.join(folder, 'errors.expected'), b''))


def before_tree(s):
    return disk.read_folder(s.before, s.attributes) if s.before else {}


def expected_tree(s):
    """before/ with its attributes, after/ laid over it, removed.txt taken away."""
    tree = before_tree(s)
    after = os.path.join(s.folder, 'after')
    if os.path.isdir(after):
        for path, entry in disk.read_folder(after).items():
            old = tree.get(path)
            tree[path] = disk.Entry(entry.data, old.attrs if old else '')
    removed = read(os.path.join(s.folder, 'removed.txt'), b'').decode('utf-8')
    for path in removed.split():
        for p in [p for p in tree if p == path or p.startswith(path + '\\')]:
            del tree[p]
    return tree


def run(s, which, binary, workdir):
    """One run of a scenario on one program: (Result, tree of C: after)."""
    c = disk.Disk(s.before, s.attributes, s.order, s.disk)
    setup = disk.Setup({'C': c}, s.cd, s.path, s.dos, s.program, s.keys, s.args, s.free)
    result = BACKENDS[which](binary, setup, workdir)
    return result, result.drives['C']


# ---- Showing differences --------------------------------------------------------------

ESCAPES = {9: '\\t', 10: '\\n', 13: '\\r'}


def show_line(line):
    """A line of CP862 bytes, non-printable bytes escaped; Hebrew also shown as UTF-8."""
    text = ''.join(chr(b) if 32 <= b < 127 else ESCAPES.get(b, '\\x%02x' % b) for b in line)
    if any(b >= 0x80 for b in line):
        text += '    [cp862: %s]' % line.rstrip(b'\r\n').decode('cp862')
    return text


def lines_of(data):
    return re.findall(rb'[^\n]*\n|[^\n]+$', data)


def bytes_diff(expected, actual, name):
    diff = difflib.unified_diff([show_line(l) for l in lines_of(expected)],
                                [show_line(l) for l in lines_of(actual)],
                                'expected', name, lineterm='')
    return '\n'.join('    ' + l for l in diff)


def tree_diff(expected, actual, name):
    out = []
    kind = {True: 'directory', False: 'file'}
    for path in sorted(set(expected) | set(actual), key=lambda p: p.split('\\')):
        e, a = expected.get(path), actual.get(path)
        if e is None:
            out.append('  unexpected %s %s' % (kind[a.data is None], path))
        elif a is None:
            out.append('  missing %s %s' % (kind[e.data is None], path))
        elif (e.data is None) != (a.data is None):
            out.append('  %s: expected a %s, found a %s' % (path, kind[e.data is None], kind[a.data is None]))
        elif e.data != a.data:
            out.append('  %s: content differs (expected %d bytes, found %d)' % (path, len(e.data), len(a.data)))
            out.append(bytes_diff(e.data, a.data, name))
        if e and a and e.attrs != a.attrs:
            out.append('  %s: attributes expected "%s", found "%s"' % (path, e.attrs, a.attrs))
    return '\n'.join(out)


def check(s, which, result, tree):
    """The failed checks of one run, each as a readable text."""
    failures = []
    if s.console is None:
        failures.append('console: no console.expected (bootstrap it with --update %s)' % s.name)
    elif result.console != s.console:
        failures.append('console differs:\n' + bytes_diff(s.console, result.console, which))
    if result.errors != s.errors:
        failures.append('standard error differs:\n' + bytes_diff(s.errors, result.errors, which))
    if result.exit_code != s.exit:
        failures.append('exit code: expected %d, got %d' % (s.exit, result.exit_code))
    diff = tree_diff(expected_tree(s), tree, which)
    if diff:
        failures.append('disk after differs:\n' + diff)
    return failures


# ---- Writing an expectation -------------------------------------------------------------

def update(s, result, tree):
    """Writes console.expected, errors.expected, exit=, after/ and removed.txt from one
    run's result."""
    with open(os.path.join(s.folder, 'console.expected'), 'wb') as f:
        f.write(result.console)
    errors_file = os.path.join(s.folder, 'errors.expected')
    if result.errors:
        with open(errors_file, 'wb') as f:
            f.write(result.errors)
    elif os.path.exists(errors_file):
        os.remove(errors_file)
    settings = os.path.join(s.folder, 'scenario.txt')
    text = read(settings).decode('utf-8')
    line = 'exit=%d' % result.exit_code
    text, count = re.subn(r'(?m)^exit=.*$', line, text)
    if not count:
        text = text.rstrip('\n') + '\n' + line + '\n'
    with open(settings, 'w') as f:
        f.write(text)
    before = before_tree(s)
    after = os.path.join(s.folder, 'after')
    shutil.rmtree(after, ignore_errors=True)
    for path, entry in sorted(tree.items()):
        target = os.path.join(after, *path.split('\\'))
        if path in before and before[path].data == entry.data:
            if before[path].attrs != entry.attrs:
                print('  warning: %s changed its attributes; after/ cannot record that' % path)
            continue
        if entry.data is None:
            os.makedirs(target, exist_ok=True)
            if not any(p.startswith(path + '\\') for p in tree):
                open(os.path.join(target, KEEP), 'wb').close()
        else:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, 'wb') as f:
                f.write(entry.data)
    # Entries gone, each named once: its parent directory is still there.
    removed = [p for p in sorted(before) if p not in tree and
               ('\\' not in p or p.rsplit('\\', 1)[0] in tree)]
    removed_file = os.path.join(s.folder, 'removed.txt')
    if removed:
        with open(removed_file, 'w') as f:
            f.write('\n'.join(removed) + '\n')
    elif os.path.exists(removed_file):
        os.remove(removed_file)


# ---- Main -----------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('names', nargs='*', help='scenarios to run (default: all)')
    parser.add_argument('--host', help='the host edition (build/qorval)')
    parser.add_argument('--dos', help='the DOS program (build/QORVAL.EXE)')
    parser.add_argument('-j', type=int, default=min(8, os.cpu_count() or 1), help='parallel runs')
    parser.add_argument('--only-host', action='store_true', help='run the host edition only')
    parser.add_argument('--only-dos', action='store_true', help='run QORVAL.EXE only')
    parser.add_argument('--only-image', action='store_true',
                        help='run the host edition on FAT images only')
    parser.add_argument('--update', action='store_true',
                        help='write the expectations of the named scenarios from the host run '
                             '(the DOS run for only=dos), for a person to review')
    parser.add_argument('--list', action='store_true', help='list the scenarios')
    args = parser.parse_args()

    try:
        names = args.names or scenario_names()
        scenarios = [load(n) for n in names]
    except HarnessError as error:
        sys.exit('error: %s' % error)
    if args.list:
        for s in scenarios:
            print('%-28s %s' % (s.name, s.about))
        return 0
    if args.update and not args.names:
        sys.exit('error: --update wants the names of the scenarios to write')

    programs = []
    if not (args.only_dos or args.only_image):
        programs.append(('host', args.host))
    if not (args.only_host or args.only_image):
        programs.append(('dos', args.dos))
    if not (args.only_host or args.only_dos) and not args.update:
        programs.append(('image', args.host))
    jobs = []
    for s in scenarios:
        for which, binary in programs:
            # On images the host edition meets hidden files and full disks as DOS does:
            # it runs every scenario but those of a command tail it has no form for
            # (it takes /U as --uninstall) or of host folders.
            if which == 'image' and (not host_takes_tail(s.args) or s.only == 'host'):
                continue
            if which != 'image' and s.only not in ('both', which):
                continue
            if args.update and which != ('dos' if s.only == 'dos' else 'host'):
                continue
            if not binary or not os.path.isfile(binary):
                sys.exit('error: the %s program is not given or not there: %s '
                         '(use --host and --dos)' % (which, binary))
            jobs.append((s, which, os.path.abspath(binary)))

    session = tempfile.mkdtemp(prefix='qorval-scenarios-')
    started = time.time()

    def one(job):
        s, which, binary = job
        workdir = tempfile.mkdtemp(prefix='%s-%s-' % (s.name, which), dir=session)
        try:
            result, tree = run(s, which, binary, workdir)
            if args.update:
                update(s, result, tree)
                return ['updated from the %s run: exit code %d, %d console bytes; review '
                        'console.expected and after/' % (which, result.exit_code, len(result.console))]
            return check(s, which, result, tree)
        except HarnessError as error:
            return ['harness: %s' % error]
        finally:
            shutil.rmtree(workdir, ignore_errors=True)

    passed = failed = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(max(1, args.j)) as pool:
            for (s, which, _), failures in zip(jobs, pool.map(one, jobs)):
                if args.update:
                    print('%s [%s]: %s' % (s.name, which, failures[0]))
                    continue
                if failures:
                    failed += 1
                    print('FAIL %s [%s]' % (s.name, which))
                    for failure in failures:
                        print('  ' + failure)
                else:
                    passed += 1
                    print('ok   %s [%s]' % (s.name, which))
    finally:
        shutil.rmtree(session, ignore_errors=True)
    if not args.update:
        print('%d runs in %.1f s' % (passed + failed, time.time() - started))
        print('scenarios: %d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
