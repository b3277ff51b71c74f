"""judge.py: what a run under a fault may leave behind, checked on the disk after it.

A disk is a tree as tests/harness reads one: a dict from the DOS path of every entry
(relative to the root, e.g. 'WINDOWS\\WIN.INI') to an Entry (data: bytes, None for a
directory). A run is judged against the disk before it (`before`) and the disk a
normal run leaves (`normal`). Each problem is a pair (kind, text):
  loss        a user's content is lost or cut short, a font that WIN.INI names is not
              whole, or the run says it did what it did not
  litter      a file of the run's own is left behind (a temporary file), nothing lost
  unfinished  after a power cut, a new font file cut short under its own name, which
              nothing names (the next run replaces it)
The record of the installation (QORVAL.LST in the font directory) is judged by what
it names: every file the run wrote into the font directory and every [fonts] entry
it added, so that the way back knows each of them.
"""

import re

WIN_INI = 'WINDOWS\\WIN.INI'
NETSCAPE_INI = 'NETSCAPE\\NETSCAPE.INI'
INI_FILES = (WIN_INI, NETSCAPE_INI)
FONT_DIRECTORY = 'WINDOWS\\WEBFONTS\\'
RECORD = FONT_DIRECTORY + 'QORVAL.LST'
TEMPORARY = re.compile(r'^QORVAL\.\$(\$\$|\d\d)$')
BACKUP = re.compile(r'^(WIN|NETSCAPE)\.S\d\d$')
STOPPED_BEFORE_WORK = 1
RUNTIME_ERROR = re.compile(rb'Runtime error (\d{3}) at [^\r\n]+\.\r\n\Z')
SECTION = re.compile(rb'^[ \t]*\[([^\]\r\n]*)\]', re.M)
# The .TTF a .FOT names, as Windows loads it.
FOT_TTF = re.compile(rb'[A-Z]:\\[!-~]*?\.TTF', re.I)


def directory_of(path):
    return path.rpartition('\\')[0]


def base_of(path):
    return path.rpartition('\\')[2]


def data_of(tree, path):
    entry = tree.get(path)
    return entry.data if entry is not None else None


def tree_path(dos_name):
    """The tree's path of a full DOS name on the run's one drive: C:\\A\\B -> A\\B."""
    return dos_name.upper().partition(':\\')[2]


def fonts_named(win_ini):
    """The tree paths of the font files in the font directory that a WIN.INI's
    [fonts] entries name (the .FOT of each entry)."""
    named = []
    sections = list(SECTION.finditer(win_ini)) + [None]
    for header, following in zip(sections, sections[1:]):
        if header.group(1).strip().lower() != b'fonts':
            continue
        body = win_ini[header.end():following.start() if following else len(win_ini)]
        for line in body.splitlines():
            value = line.partition(b'=')[2].strip().decode('ascii', 'replace')
            path = tree_path(value)
            if path.startswith(FONT_DIRECTORY):
                named.append(path)
    return named


def record_names(record):
    """What a record names: the file names of its File= lines and the entries of its
    Entry= lines (upper case)."""
    files, entries = set(), set()
    for line in (record or b'').splitlines():
        key, _, value = line.partition(b'=')
        if key == b'File':
            files.add(value.partition(b',')[0].decode('ascii', 'replace').upper())
        elif key == b'Entry':
            entries.add(value.upper())
    return files, entries


def unrecorded_changes(before, after):
    """The files the run wrote into the font directory and the [fonts] entries it
    added that the record on the disk after it does not name."""
    files, entries = record_names(data_of(after, RECORD))
    missing = []
    for path in sorted(after):
        if not path.startswith(FONT_DIRECTORY) or path == RECORD or TEMPORARY.match(base_of(path)):
            continue
        data = data_of(after, path)
        if data is not None and data != data_of(before, path) and base_of(path).upper() not in files:
            missing.append(path)
    old = set((data_of(before, WIN_INI) or b'').upper().splitlines())
    for line in (data_of(after, WIN_INI) or b'').splitlines():
        value = line.partition(b'=')[2].strip().decode('ascii', 'replace')
        if tree_path(value).startswith(FONT_DIRECTORY) and line.upper() not in old and \
                line.strip().upper() not in entries:
            missing.append('the [fonts] entry ' + line.decode('ascii', 'replace'))
    return missing


def claims_done(console, ini):
    """True when the console says the rewrite of `ini` was done."""
    name = re.escape(base_of(ini).encode('ascii'))
    return re.search(rb'Rewriting [^\r\n]*\\' + name + rb' \.\.[^\r\n]*Done\r\n', console) is not None


def judge(before, normal, after, console, exit_code, cut):
    """The problems of one run; `cut` when the run was stopped dead (a power cut:
    it printed what it printed and exited with no code of its own)."""
    problems = []

    def loss(text):
        problems.append(('loss', text))

    # Each INI file holds its old content or its new one. Only inside the replace,
    # which a power cut can stop, may it be missing: then both contents lie beside it.
    for ini in INI_FILES:
        old, new = data_of(before, ini), data_of(normal, ini)
        got = data_of(after, ini)
        if got is not None:
            if got != old and got != new:
                loss('%s is neither the old nor the new content (%d bytes; old %d, new %d)'
                     % (ini, len(got), len(old), len(new)))
            continue
        beside = [p for p in after if directory_of(p) == directory_of(ini) and p not in before]
        old_at = [p for p in beside if data_of(after, p) == old]
        new_at = [p for p in beside if data_of(after, p) == new]
        if not (cut and old_at and new_at):
            loss('%s is gone; beside it the old content is %s, the new %s'
                 % (ini, 'under ' + old_at[0] if old_at else 'nowhere',
                    'under ' + new_at[0] if new_at else 'nowhere'))

    # Every backup the run made is whole.
    for path in sorted(after):
        match = BACKUP.match(base_of(path))
        if not match or path in before or data_of(after, path) is None:
            continue
        ini = WIN_INI if match.group(1) == 'WIN' else NETSCAPE_INI
        saved, old = data_of(after, path), data_of(before, ini)
        if saved != old:
            loss('backup %s is not whole: %d bytes, %s has %d' % (path, len(saved), ini, len(old)))

    # A font file is whole (as before or as a normal run leaves it) or absent: a copy
    # or a .FOT cut short is removed. Only a power cut may leave a new one cut short
    # under its own name, and then WIN.INI does not name it.
    def whole(path):
        got = data_of(after, path)
        return got is not None and got in (data_of(before, path), data_of(normal, path))

    # WIN.INI names each .FOT, and the .FOT its .TTF (for a .FOT that is not whole,
    # the .TTF of the same name stands).
    win_ini = data_of(after, WIN_INI)
    named = set()
    for fot in fonts_named(win_ini) if win_ini is not None else []:
        ttf = FOT_TTF.search(data_of(after, fot)) if whole(fot) else None
        named |= {fot, tree_path(ttf.group(0).decode('ascii')) if ttf else fot[:-4] + '.TTF'}
    for path in sorted(named):
        if not whole(path):
            loss('WIN.INI names %s, which is %s' % (
                path, 'missing' if data_of(after, path) is None else 'not whole'))
    fonts = {p for p in set(before) | set(normal) if p.startswith(FONT_DIRECTORY) and p != RECORD
             and (data_of(before, p) is not None or data_of(normal, p) is not None)}
    for path in sorted(fonts):
        if data_of(after, path) is None or whole(path):
            continue
        got, meant = len(data_of(after, path)), len(data_of(normal, path) or data_of(before, path))
        if cut and path not in before and path not in named:
            problems.append(('unfinished', '%s is cut short (%d of %d bytes), and nothing names it'
                             % (path, got, meant)))
        else:
            loss('%s is neither absent nor whole (%d of %d bytes)' % (path, got, meant))

    # Every change the run made in the font directory and [fonts] is named by the
    # record, so that the uninstall can take it back, however the run ended.
    for change in unrecorded_changes(before, after):
        loss('the record does not name %s' % change)

    if cut:
        return problems

    # The run's own word: a runtime error line and its number as the exit code; or
    # exit code 1, stopped before its work for lack of what it needs, the disk as it
    # was; or exit code 0 and every "Done" true.
    error = RUNTIME_ERROR.search(console)
    if exit_code == STOPPED_BEFORE_WORK and not error:
        if {p: e.data for p, e in after.items()} != {p: e.data for p, e in before.items()}:
            loss('exit code %d (stopped before its work), and the disk has changed' % exit_code)
    elif exit_code != 0:
        if not error or int(error.group(1)) != exit_code:
            loss('exit code %d without "Runtime error %03d at PLACE." as the last line'
                 % (exit_code, exit_code))
    else:
        if error:
            loss('exit code 0 after "%s"' % error.group(0).decode('ascii', 'replace').strip())
        for ini in INI_FILES:
            said = claims_done(console, ini)
            if said and data_of(after, ini) != data_of(normal, ini):
                loss('the run says %s is rewritten, and it is not' % ini)
            if not said and data_of(after, ini) != data_of(before, ini):
                loss('%s is rewritten without a word' % ini)
        for path in sorted(set(after) & (set(before) | set(normal)) - {RECORD}):
            if data_of(after, path) not in (data_of(before, path), data_of(normal, path)):
                loss('exit code 0, and %s is neither as before nor as a normal run leaves it'
                     % path)

    for path in sorted(set(after) - set(before) - set(normal)):
        problems.append(('litter', '%s is left behind (%d bytes)'
                         % (path, len(data_of(after, path) or b''))))
    return problems


def done(normal, after, exit_code):
    """True when the run did the whole job: exit code 0 and the disk of a normal run."""
    return exit_code == 0 and {p: e.data for p, e in after.items()} == \
        {p: e.data for p, e in normal.items()}
