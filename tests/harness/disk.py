"""disk.py: what a test run is made of, shared by both backends (dosbox.py runs
QORVAL.EXE in headless DOSBox, host.py runs the host edition); standard library only.

A disk is described by a host folder and a list of attributes:
  folder        files and directories with upper-case 8.3 names; a directory that
                holds only a file named `.keep` stands for an empty directory
  attributes    pairs ('+r', '+h' or '+s', 'DIR\\NAME.EXT') relative to the drive's root
A disk read back is a `tree`: a dict from the DOS path of every entry (relative to
the root, e.g. 'FONTS\\NTEXTMON.TTF') to an Entry: its bytes (None for a directory)
and its attributes as a string of letters ('r' read-only, 'h' hidden, 's' system).

A run is described by a Setup (the drives, the DOS set-up, the keys); each backend's
`run(binary, setup, workdir)` builds the drives under `workdir`, runs the program and
returns a Result: the console bytes, the exit code, the tree of every built drive and
the program's words on standard error (without the hint of a WIN.INI off the PATH,
whose words are each program's own).
"""

import os
import re
from collections import namedtuple

KEEP = '.keep'                             # marks an empty directory in a host folder
DOS_VERSION = re.compile(r'^(\d+)\.(\d+)$')

Entry = namedtuple('Entry', 'data attrs')  # data: bytes, or None for a directory
# drives: letter -> tree of every drive built for the run (None: not read back).
# errors: the bytes on standard error (None: not taken).
Result = namedtuple('Result', 'console exit_code drives errors', defaults=(None, None))

# One drive of a run. folder/attributes/order: the disk built for the run (order: DOS
# paths put on the disk first, in that order, as its directory order). size: 'normal'
# or 'small' (a disk-full test's disk). image: a disk image made beforehand, mounted
# as it is (a floppy image as a floppy) and not read back; DOS only.
Disk = namedtuple('Disk', 'folder attributes order size image',
                  defaults=(None, (), (), 'normal', None))

# drives: letter -> Disk. cd: the current directory, where the program file is put
# under the name `program` (with no binary given, `program` is typed as it stands: a
# program already on a drive, e.g. 'A:\\QORVAL.EXE'). path: the PATH, None for unset.
# dos: the version DOS reports. keys: standard input's bytes. args: the command tail
# typed after the program's name (DOS only). free: the current drive filled but for
# about this many bytes (DOS only). timeout: seconds, None for the backend's own.
Setup = namedtuple('Setup', 'drives cd path dos program keys args free timeout',
                   defaults=('C:\\', None, '6.22', 'QORVAL.EXE', b'', '', None, None))


class HarnessError(Exception):
    """A test set-up that cannot be built or run (not a failed expectation)."""


_NAME_8_3 = re.compile(r'^[A-Z0-9_$~!#%&\'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&\'(){}@^`-]{1,3})?$')


def check_dos_path(path):
    """Refuses a relative DOS path (\\ or / separated) whose parts are not upper-case 8.3."""
    for part in re.split(r'[\\/]', path):
        if not _NAME_8_3.match(part):
            raise HarnessError('not an upper-case 8.3 DOS name: %r in %r' % (part, path))


def dos_path(relative_host_path):
    return relative_host_path.replace(os.sep, '\\')


def folder_entries(folder):
    """The DOS paths of a host folder in sorted order, parents first: (path, is_dir)."""
    entries = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        rel_root = os.path.relpath(root, folder)
        for name in dirs:
            rel = os.path.normpath(os.path.join(rel_root, name))
            check_dos_path(rel)
            entries.append((dos_path(rel), True))
        for name in sorted(files):
            if name == KEEP:
                continue
            rel = os.path.normpath(os.path.join(rel_root, name))
            check_dos_path(rel)
            entries.append((dos_path(rel), False))
    return sorted(entries, key=lambda e: e[0].split('\\'))


def read_folder(folder, attributes=()):
    """The tree a host folder describes (the expected disk)."""
    tree = {}
    for path, is_dir in folder_entries(folder):
        data = None
        if not is_dir:
            with open(os.path.join(folder, *path.split('\\')), 'rb') as f:
                data = f.read()
        tree[path] = Entry(data, '')
    for flag, path in attributes:
        if path not in tree:
            raise HarnessError('attribute %s for %s, which the disk does not hold' % (flag, path))
        tree[path] = Entry(tree[path].data, ''.join(sorted(tree[path].attrs + flag[1])))
    return tree


def parse_attributes(text):
    """Lines like '+r FONTS\\NTEXTMON.TTF' ('#' starts a comment) as (flag, path) pairs."""
    pairs = []
    for line in text.splitlines():
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        flag, _, path = line.partition(' ')
        path = path.strip().replace('/', '\\')
        if flag not in ('+r', '+h', '+s') or not path:
            raise HarnessError('bad attribute line: %r' % line)
        check_dos_path(path)
        pairs.append((flag, path))
    return pairs


def dos_version(text):
    match = DOS_VERSION.match(text)
    if not match:
        raise HarnessError('DOS version wants X.Y, not %r' % text)
    return int(match.group(1)), int(match.group(2))


def split_cd(cd):
    """'C:\\FONTS' as ('C', 'FONTS'); refuses anything but a full upper-case path."""
    match = re.match(r'^([A-Z]):\\(.*)$', cd)
    if not match:
        raise HarnessError('the current directory wants a full path like C:\\FONTS, not %r' % cd)
    rest = match.group(2).rstrip('\\')
    if rest:
        check_dos_path(rest)
    return match.group(1), rest


def program_file(setup):
    """(drive letter, DOS path from its root) of the program file a run puts in the
    current directory; read back, it is left out of that drive's tree."""
    check_dos_path(setup.program)
    drive, directory = split_cd(setup.cd)
    if drive not in setup.drives:
        raise HarnessError('the current directory %s is on no drive of the run' % setup.cd)
    return drive, directory + '\\' + setup.program if directory else setup.program
