"""host.py: the host backend. Drive folders built from disk descriptions (disk.py;
read-only = the owner's write bit cleared), the host edition run on them with its
--drive/--cd/--path/... options, and the folders read back as trees.

  run(binary, setup, workdir) -> Result    (the same call as dosbox.py's)
"""

import os
import shutil
import stat
import subprocess

from disk import Entry, HarnessError, Result, dos_path, dos_version, folder_entries, program_file

# Stands for the program file in the current directory, as QORVAL.EXE lies there on DOS.
PROGRAM_PLACEHOLDER = b'MZ (the host edition runs in place of this file)\r\n'
TIMEOUT = 30


def build_folder(target, folder, attributes=()):
    """Copies a host folder (a disk description) to `target` and applies attributes."""
    os.makedirs(target)
    for path, is_dir in folder_entries(folder) if folder else []:
        parts = path.split('\\')
        if is_dir:
            os.makedirs(os.path.join(target, *parts), exist_ok=True)
        else:
            shutil.copyfile(os.path.join(folder, *parts), os.path.join(target, *parts))
    for flag, path in attributes:
        if flag != '+r':
            raise HarnessError('attribute %s %s: the host has no such attribute '
                               '(mark the scenario only=dos)' % (flag, path))
        full = os.path.join(target, *path.split('\\'))
        if not os.path.exists(full):
            raise HarnessError('attribute %s for %s, which the disk does not hold' % (flag, path))
        os.chmod(full, os.stat(full).st_mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))


def read_folder_tree(root, leave_out=()):
    """Every entry under a drive folder as a tree (see disk.py). Host names are kept
    as they are, so a name the program should not have made shows as a difference."""
    tree = {}
    for base, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(base, name)
            path = dos_path(os.path.relpath(full, root))
            ro = '' if os.stat(full).st_mode & stat.S_IWUSR else 'r'
            if os.path.isdir(full):
                tree[path] = Entry(None, ro)
            else:
                with open(full, 'rb') as f:
                    tree[path] = Entry(f.read(), ro)
    for path in leave_out:
        tree.pop(path, None)
    return tree


def _refuse_dos_only(setup):
    """The parts of a set-up that only DOS has."""
    tail_options(setup.args)
    if setup.free is not None:
        raise HarnessError('a full disk has no host stand-in: mark the scenario only=dos')
    for letter, disk in setup.drives.items():
        if disk.image is not None or disk.size != 'normal':
            raise HarnessError('drive %s: a disk image or a small disk has no host stand-in '
                               '(mark the scenario only=dos)' % letter)


# The host edition's hint of a WIN.INI off the PATH, for a PATH given with --path.
WIN_INI_HINT = ('qorval: WIN.INI is not in the current directory nor on the DOS PATH ("%s", '
                "from --path); name its folder with --path, e.g. --path 'C:\\WINDOWS'\n")


def tail_options(args):
    """The host edition's options for a DOS command tail: "/U" (or "/u") is
    --uninstall; any other word has no host form (mark the scenario only=dos)."""
    options = []
    for word in args.split():
        if word.upper() != '/U':
            raise HarnessError('the command tail word %r has no host form: the host edition takes '
                               'only /U, as --uninstall (mark the scenario only=dos)' % word)
        options = ['--uninstall']
    return options


def run_edition(binary, drives, setup, screen=False):
    """Runs the host edition with `drives` (letter -> what --drive maps it to: a folder
    or a disk image) and the DOS set-up of `setup`. Returns the finished process, its
    `errors` the bytes of standard error without the one line of the hint that
    follows "Cannot find  WIN.INI, aborting"; with `screen`, standard error goes into
    standard output, in the order the two reach a screen. A run that hangs raises
    HarnessError."""
    command = [binary]
    for letter, place in sorted(drives.items()):
        command += ['--drive', '%s=%s' % (letter, place)]
    command += ['--cd', setup.cd, '--path', setup.path if setup.path is not None else '',
                '--dos-version', setup.dos, '--program', setup.program, '--console', 'raw']
    command += tail_options(setup.args)
    timeout = setup.timeout or TIMEOUT
    try:
        done = subprocess.run(command, input=setup.keys, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT if screen else subprocess.PIPE,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError('%s did not end within %g s (the program hangs?)' % (binary, timeout))
    done.errors = done.stderr or b''
    hint = (WIN_INI_HINT % (setup.path or '')).encode()
    if b'Cannot find  WIN.INI, aborting\r\n' in done.stdout and hint in done.errors:
        done.errors = done.errors.replace(hint, b'', 1)
    return done


def run(binary, setup, workdir):
    """Runs the host edition on the drives of `setup` (see disk.py), built as drive
    folders under `workdir`. A placeholder of the program file is put in the current
    directory first, as QORVAL.EXE lies there on DOS, and left out when read back.
    The order of a disk has no host form and is not used. Returns a Result."""
    _refuse_dos_only(setup)
    dos_version(setup.dos)
    drive, own = program_file(setup)
    drives = {}
    for letter, disk in setup.drives.items():
        drives[letter] = os.path.join(workdir, letter)
        build_folder(drives[letter], disk.folder, disk.attributes)
    with open(os.path.join(drives[drive], *own.split('\\')), 'wb') as f:
        f.write(PROGRAM_PLACEHOLDER)
    done = run_edition(binary, drives, setup)
    trees = {letter: read_folder_tree(folder, [own] if letter == drive else [])
             for letter, folder in drives.items()}
    return Result(done.stdout, done.returncode, trees, done.errors)
