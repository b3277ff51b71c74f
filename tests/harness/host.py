"""host.py: the same disks and runs as dosbox.py, for the host edition: drive folders
copied from host folders (read-only = the owner's write bit cleared), the program
run with its --drive/--cd/--path/... options, and the folders read back as trees."""

import os
import shutil
import stat
import subprocess

from dosbox import (Entry, HarnessError, Result, check_dos_path, dos_path, dos_version,
                    folder_entries, split_cd)

# Stands for the program file in the current directory, as QORVAL.EXE lies there on DOS.
PROGRAM_PLACEHOLDER = b'MZ (the host edition runs in place of this file)\r\n'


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
    """Every entry under a drive folder as a tree (see dosbox.py). Host names are kept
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


def run_host(qorval, drives, cd='C:\\', path=None, dos='6.22', program='QORVAL.EXE',
             keys=b'', timeout=30, extra_args=()):
    """Runs the host edition on drive folders (letter -> host directory). A placeholder
    of the program file is put in the current directory first (leave it out when
    reading back). `path` None leaves PATH unset. Returns a Result."""
    dos_version(dos)
    check_dos_path(program)
    drive, directory = split_cd(cd)
    own = os.path.join(drives[drive], *directory.split('\\')) if directory else drives[drive]
    with open(os.path.join(own, program), 'wb') as f:
        f.write(PROGRAM_PLACEHOLDER)
    args = [qorval]
    for letter, folder in sorted(drives.items()):
        args += ['--drive', '%s=%s' % (letter, folder)]
    args += ['--cd', cd, '--path', path if path is not None else '', '--dos-version', dos,
             '--program', program, '--console', 'raw'] + list(extra_args)
    try:
        done = subprocess.run(args, input=keys, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError('%s did not end within %g s (the program hangs?)' % (qorval, timeout))
    if done.stderr:
        raise HarnessError('%s wrote to standard error: %s' % (qorval, done.stderr.decode(errors='replace')))
    return Result(done.stdout, done.returncode)


def run_on_folders(qorval, folders, workdir, cd='C:\\', path=None, dos='6.22',
                   program='QORVAL.EXE', keys=b'', timeout=30):
    """Builds one drive folder per drive from `folders` (letter -> (folder, attributes))
    under `workdir`, runs the program and reads every drive back.
    Returns (Result, {letter: tree})."""
    drives = {}
    for letter, (folder, attributes) in folders.items():
        drives[letter] = os.path.join(workdir, letter)
        build_folder(drives[letter], folder, attributes)
    result = run_host(qorval, drives, cd, path, dos, program, keys, timeout)
    drive, directory = split_cd(cd)
    own_file = directory + '\\' + program if directory else program
    trees = {letter: read_folder_tree(d, [own_file] if letter == drive else [])
             for letter, d in drives.items()}
    return result, trees

