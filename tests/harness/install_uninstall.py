#!/usr/bin/env python3
"""install_uninstall.py: an installation, what the user does afterwards, and QORVAL /U,
on each program: the host edition on a folder, QORVAL.EXE in DOSBox, the host
edition on a disk image. Each case ends with the drive compared with the drive
before the installation: it must be the same but for the backups the two runs make
and the exceptions the case states.

  install_uninstall.py --host build/qorval --dos build/QORVAL.EXE [--only host|dos|image] [NAME...]
"""

import argparse
import concurrent.futures
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dosbox  # noqa: E402
import host  # noqa: E402
import image  # noqa: E402
from disk import Disk, Entry, HarnessError, Setup  # noqa: E402

FONTS = ('NTEXTMON', 'NTXTPRO', 'ELRONM', 'ELRONP', 'WEHAD', 'WEHM')
RECORD = 'WINDOWS\\WEBFONTS\\QORVAL.LST'
WIN_INI = 'WINDOWS\\WIN.INI'
NETSCAPE_INI = 'NETSCAPE\\NETSCAPE.INI'
FONT1 = (b'Font1=x-sjis,\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9,10,'
         b'\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9,10')
BASE_WIN_INI = (b'[windows]\r\nload=\r\n\r\n[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n'
                b'[netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n\r\n[devices]\r\nLPT1=x\r\n')
BASE_NETSCAPE_INI = (b'[Main]\r\nMozilla=Good-3.0\r\n\r\n[INTL]\r\n'
                     b'Font0=iso-8859-1,Times New Roman,12,Courier New,10\r\n'
                     b'Font2=iso-8859-2,Arial CE,10,Courier New CE,10\r\n\r\n'
                     b'[Viewers]\r\nTYPE0=audio/wav\r\n')


def font_bytes(n):
    return bytes((i * 7 + n * 31) % 256 for i in range(600 + 97 * n))


def base_disk(fonts_in='FONTS', netscape_ini=BASE_NETSCAPE_INI):
    tree = {'WINDOWS': None, 'NETSCAPE': None, 'FONTS': None, WIN_INI: BASE_WIN_INI,
            NETSCAPE_INI: netscape_ini, 'AUTOEXEC.BAT': b'PATH C:\\WINDOWS\r\n'}
    if fonts_in != 'FONTS':
        tree['WINDOWS\\WEBFONTS'] = None
    for n, base in enumerate(FONTS):
        tree[fonts_in + '\\' + base + '.TTF'] = font_bytes(n)
    return {path: Entry(data, '') for path, data in tree.items()}


def edited(tree, path, change):
    """`tree` with the file at `path` given `change(bytes)`'s bytes (None: deleted)."""
    tree = dict(tree)
    data = change(tree[path].data)
    if data is None:
        del tree[path]
    else:
        tree[path] = Entry(data, tree[path].attrs)
    return tree


def read_only(tree, path):
    tree = dict(tree)
    tree[path] = Entry(tree[path].data, 'r')
    return tree


def add_to_fonts(lines):
    return lambda w: w.replace(b'\r\n\r\n[netscape]', b''.join(b'\r\n' + l for l in lines) + b'\r\n\r\n[netscape]')


# Each case: (name, the disk before the installation, the current directory of the
# runs, what the user does before a second installation (tree -> tree, or None for
# none), what the user does before the uninstall, and what must hold of the disk
# after the uninstall beyond "as before": check(before, after, consoles) -> problems;
# `refused` is the exit code the uninstall must end with, before any change.
CASES = []


def case(name, edit=None, before=None, cd='C:\\FONTS', refused=None, netscape_ini=None, again=None):
    def register(check):
        disk = before or base_disk(netscape_ini=netscape_ini or BASE_NETSCAPE_INI)
        CASES.append((name, disk, cd, again, edit or (lambda t: t), check, refused))
        return check
    return register


def same_but(before, after, paths=(), changed=()):
    """The paths where `after` differs from `before`, but the backups, `paths` (which
    may differ in any way) and `changed` (which must differ)."""
    problems = []
    for path in sorted(set(before) | set(after)):
        if path in paths or path.split('\\')[-1][:-2].endswith('.S'):
            continue
        if (before.get(path) != after.get(path)) != (path in changed):
            problems.append('%s is %s' % (path, 'not changed' if path in changed else
                                          'gone' if path not in after else
                                          'new' if path not in before else 'changed'))
    return problems


@case('nothing done between the runs')
def plain(before, after, consoles):
    return same_but(before, after)


def two_fonts_first(tree):
    """The disk with only the first pair's fonts in C:\\FONTS."""
    return {p: e for p, e in tree.items() if not p.startswith('FONTS\\') or
            p.split('\\')[-1][:-4] in FONTS[:2] or e.data is None}


def the_rest_brought(tree):
    tree = dict(tree)
    for n, base in enumerate(FONTS[2:], 2):
        tree['FONTS\\' + base + '.TTF'] = Entry(font_bytes(n), '')
    return tree


@case('a second installation of the other four fonts', before=two_fonts_first(base_disk()),
      again=the_rest_brought)
def second_installation(before, after, consoles):
    return same_but(the_rest_brought(before), after)


@case('the fonts kept in WEBFONTS and QORVAL started there',
      before=base_disk(fonts_in='WINDOWS\\WEBFONTS'), cd='C:\\WINDOWS\\WEBFONTS')
def fonts_kept_in_webfonts(before, after, consoles):
    # Nothing copied, so nothing of the six .TTF files is the installation's.
    return same_but(before, after)


@case('comments the user added to [INTL] after the installation, and an entry switched off',
      edit=lambda t: edited(t, NETSCAPE_INI, lambda n: n.replace(
          b'[INTL]\r\n', b'[INTL]\r\n; my own note\r\n; keep it so, do not edit\r\n;Font3=x\r\n')))
def user_comments(before, after, consoles):
    intl = after[NETSCAPE_INI].data
    problems = same_but(before, after, paths=[NETSCAPE_INI])
    wanted = BASE_NETSCAPE_INI.replace(b'[INTL]\r\n', b'[INTL]\r\n; my own note\r\n; keep it so, do not edit\r\n;Font3=x\r\n')
    if intl != wanted:
        problems.append('NETSCAPE.INI is not as before with the user\'s three comments: %r' % intl)
    return problems


@case('the installer\'s Font0= replaced by one of the user\'s',
      edit=lambda t: edited(t, NETSCAPE_INI, lambda n: n.replace(
          b'Font0=iso-8859-1,Dururerur Euro,10,Zozizire Euro,10', b'Font0=iso-8859-1,Arial,12,Courier New,10')))
def replaced_font0(before, after, consoles):
    problems = same_but(before, after, paths=[NETSCAPE_INI])
    intl = after[NETSCAPE_INI].data
    wanted = BASE_NETSCAPE_INI.replace(b'Font0=iso-8859-1,Times New Roman,12,Courier New,10\r\n',
                                       b';Font0=iso-8859-1,Times New Roman,12,Courier New,10\r\n') \
        .replace(b'Courier New CE,10\r\n', b'Courier New CE,10\r\nFont0=iso-8859-1,Arial,12,Courier New,10\r\n')
    if intl != wanted:
        problems.append('NETSCAPE.INI does not keep the user\'s Font0= alone: %r' % intl)
    if b'Keeping your own  Font0=  in Netscape' not in consoles[1]:
        problems.append('the plan does not say the user\'s Font0= stays')
    return problems


@case('an original [INTL] line the same as the installer\'s Font1= line',
      netscape_ini=BASE_NETSCAPE_INI.replace(b'Font2=', FONT1 + b'\r\nFont2='))
def original_font1(before, after, consoles):
    # The line is back; the record stays, naming nothing, so that a later uninstall
    # does not take the user's line for the installer's.
    problems = same_but(before, after, paths=[RECORD, 'WINDOWS\\WEBFONTS'])
    if after.get(RECORD) is None or b'=' in after[RECORD].data:
        problems.append('the record is not left naming nothing: %r' % (after.get(RECORD),))
    return problems


@case('an [INTL] that runs to the end of the file',
      netscape_ini=BASE_NETSCAPE_INI.replace(b'\r\n\r\n[Viewers]\r\nTYPE0=audio/wav\r\n', b'\r\n'))
def intl_to_the_end(before, after, consoles):
    return same_but(before, after)  # no blank line added after its last entry


@case('an [INTL] that runs to a Ctrl-Z, bytes after it',
      netscape_ini=BASE_NETSCAPE_INI.replace(b'\r\n\r\n[Viewers]\r\nTYPE0=audio/wav\r\n', b'\r\n\x1a[x]\r\n'))
def intl_to_a_ctrl_z(before, after, consoles):
    return same_but(before, after)


@case('the fonts also named in other spellings by the user',
      edit=lambda t: edited(t, WIN_INI, add_to_fonts([
          b'Zozizire (TrueType)=C:/WINDOWS/WEBFONTS/NTEXTMON.FOT',
          b'Dururerur (TrueType)=C:\\WINDOWS\\.\\WEBFONTS\\NTXTPRO.FOT',
          b'Other Name=C:\\WINDOWS\\WEBFONTS\\ELRONM.FOT '])))
def other_spellings(before, after, consoles):
    named = ['WINDOWS\\WEBFONTS\\' + f for f in ('NTEXTMON.TTF', 'NTEXTMON.FOT', 'NTXTPRO.TTF',
                                                 'NTXTPRO.FOT', 'ELRONM.TTF', 'ELRONM.FOT')]
    problems = same_but(before, after, paths=named + [WIN_INI, RECORD, 'WINDOWS\\WEBFONTS'])
    for path in named:
        if path not in after:
            problems.append('%s, which WIN.INI still names, is gone' % path)
    for base in ('ELRONP', 'WEHAD', 'WEHM'):
        if 'WINDOWS\\WEBFONTS\\%s.TTF' % base in after:
            problems.append('%s.TTF, which nothing names, is left' % base)
    if after[WIN_INI].data.count(b'WEBFONTS') != 3:
        problems.append('WIN.INI does not keep the user\'s three lines alone: %r' % after[WIN_INI].data)
    return problems


@case('the record deleted before the uninstall',
      edit=lambda t: edited(t, RECORD, lambda r: None))
def record_deleted(before, after, consoles):
    ttf = ['WINDOWS\\WEBFONTS\\%s.TTF' % base for base in FONTS]
    problems = same_but(before, after, paths=ttf + ['WINDOWS\\WEBFONTS'])
    for path in ttf:
        if after.get(path) is None:
            problems.append('%s is gone, though no record says the installation wrote it' % path)
    if consoles[1].count(b': no record says this program wrote it') != 6:
        problems.append('the plan does not say why each .TTF stays')
    return problems


@case('a hostile record: names outside WEBFONTS, "..", another drive, lines of the user\'s',
      edit=lambda t: edited(t, RECORD, lambda r: r + b'File=..\\WIN.INI,0,00000000\r\n'
                            b'File=C:\\AUTOEXEC.BAT,17,00000000\r\nFile=D:NTEXTMON.TTF,1,00000000\r\n'
                            b'Entry=Arial (TrueType)=ARIAL.FOT\r\nAdded=Mozilla=Good-3.0\r\n'
                            b'Added=[Viewers]\r\nCommented=;TYPE0=audio/wav\r\nFile=FONTS\\WEHM.TTF,697,00000000\r\n'))
def hostile_record(before, after, consoles):
    return same_but(before, after)


@case('a font in WEBFONTS changed by the user after the installation',
      edit=lambda t: edited(t, 'WINDOWS\\WEBFONTS\\NTEXTMON.TTF', lambda f: f + b'mine'))
def changed_font(before, after, consoles):
    # The user's font stays, and with it WEBFONTS; the record goes (it named the
    # installation's bytes, which are not there), and all else is as before.
    font = 'WINDOWS\\WEBFONTS\\NTEXTMON.TTF'
    problems = same_but(before, after, paths=[font, 'WINDOWS\\WEBFONTS'])
    if after.get(font) is None or not after[font].data.endswith(b'mine'):
        problems.append('the user\'s changed %s is not kept' % font)
    if b'NTEXTMON.TTF: not the file this program wrote' not in consoles[1]:
        problems.append('the plan does not say why the font stays')
    return problems


@case('a read-only font file in WEBFONTS', refused=5,
      edit=lambda t: read_only(t, 'WINDOWS\\WEBFONTS\\NTEXTMON.TTF'))
def read_only_font(before, after, consoles):
    return []


@case('a read-only WIN.INI', refused=5, edit=lambda t: read_only(t, WIN_INI))
def read_only_win_ini(before, after, consoles):
    return []


def write_tree(tree, folder):
    """The host folder (and attributes) that describe `tree`."""
    attributes = []
    os.makedirs(folder)
    for path in sorted(tree, key=lambda p: p.split('\\')):
        full = os.path.join(folder, *path.split('\\'))
        entry = tree[path]
        if entry.data is None:
            os.makedirs(full, exist_ok=True)
            with open(os.path.join(full, '.keep'), 'wb'):
                pass
        else:
            with open(full, 'wb') as f:
                f.write(entry.data)
        attributes += [('+' + flag, path) for flag in entry.attrs if flag in 'rhs']
    for path, entry in tree.items():  # .keep only where a directory is empty
        if entry.data is None and any(p.startswith(path + '\\') for p in tree):
            os.remove(os.path.join(folder, *path.split('\\'), '.keep'))
    return attributes


def run_on(backend, binary, tree, cd, args, workdir):
    folder = os.path.join(workdir, 'disk')
    attributes = write_tree(tree, folder)
    setup = Setup(drives={'C': Disk(folder, tuple(attributes))}, cd=cd, path='C:\\WINDOWS',
                  keys=b'Y', args=args)
    run_dir = os.path.join(workdir, 'run')
    os.makedirs(run_dir)
    result = backend.run(binary, setup, run_dir)
    shutil.rmtree(folder)
    shutil.rmtree(run_dir)
    return result


def check_case(backend, binary, name, before, cd, again, edit, check, refused, workdir):
    install = run_on(backend, binary, before, cd, '', os.path.join(workdir, '1'))
    if install.exit_code != 0:
        return ['the installation ends with exit code %d' % install.exit_code]
    installed = install.drives['C']
    if again:
        install = run_on(backend, binary, again(installed), cd, '', os.path.join(workdir, '1b'))
        if install.exit_code != 0:
            return ['the second installation ends with exit code %d' % install.exit_code]
        installed = install.drives['C']
    if RECORD not in installed:
        return ['the installation wrote no record']
    changed = edit(installed)
    uninstall = run_on(backend, binary, changed, cd, '/U', os.path.join(workdir, '2'))
    after = uninstall.drives['C']
    if refused is not None:
        problems = []
        if uninstall.exit_code != refused:
            problems.append('the uninstall ends with exit code %d, not %d' % (uninstall.exit_code, refused))
        if b', so nothing is changed\r\nRuntime error' not in uninstall.console:
            problems.append('the uninstall does not say why it changes nothing')
        problems += ['after the refused uninstall ' + p for p in same_but(changed, after)]
        return problems
    if uninstall.exit_code != 0:
        return ['the uninstall ends with exit code %d:\n%s' % (uninstall.exit_code,
                                                               uninstall.console.decode('cp862', 'replace'))]
    problems = check(before, after, (install.console, uninstall.console))
    # A second uninstall finds nothing left to take back.
    again = run_on(backend, binary, after, cd, '/U', os.path.join(workdir, '3'))
    if again.exit_code != 0 or b'Nothing to take back' not in again.console:
        problems.append('a second uninstall does not say there is nothing to take back')
    problems += ['the second uninstall: ' + p for p in same_but(after, again.drives['C'])]
    return problems


BACKENDS = {'host': (host, 'host'), 'dos': (dosbox, 'dos'), 'image': (image, 'host')}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host edition (qorval)')
    parser.add_argument('--dos', required=True, help='QORVAL.EXE')
    parser.add_argument('--only', choices=sorted(BACKENDS))
    parser.add_argument('-j', type=int, default=4)
    parser.add_argument('names', nargs='*')
    args = parser.parse_args()
    binaries = {'host': os.path.abspath(args.host), 'dos': os.path.abspath(args.dos)}
    session = tempfile.mkdtemp(prefix='qorval-install-uninstall-')
    jobs = [(which, c) for which in ([args.only] if args.only else BACKENDS)
            for c in CASES if not args.names or c[0] in args.names]

    def one(job):
        which, (name, before, cd, again, edit, check, refused) = job
        backend, binary = BACKENDS[which]
        workdir = tempfile.mkdtemp(dir=session)
        try:
            return which, name, check_case(backend, binaries[binary], name, before, cd, again, edit,
                                           check, refused, workdir)
        except HarnessError as error:
            return which, name, ['harness: %s' % error]

    failed = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
            for which, name, problems in pool.map(one, jobs):
                print('%s %s [%s]' % ('FAIL' if problems else 'ok  ', name, which))
                for problem in problems:
                    print('    ' + problem)
                failed += bool(problems)
    finally:
        shutil.rmtree(session, ignore_errors=True)
    print('install and uninstall: %d of %d failed' % (failed, len(jobs)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
