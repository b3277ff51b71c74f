"""tally.py: the ok/FAIL lines of the image tests and their closing count."""


class Tally:
    def __init__(self, name):
        self.name, self.passed, self.failed = name, 0, 0

    def report(self, what, problems):
        """One check: 'ok' or 'FAIL' with each problem below it."""
        if problems:
            self.failed += 1
            print('FAIL %s' % what)
            for problem in problems:
                print('  ' + problem)
        else:
            self.passed += 1
            print('ok   %s' % what)

    def close(self):
        """Prints the closing line; returns the exit code."""
        print('%s: %d passed, %d failed' % (self.name, self.passed, self.failed))
        return 1 if self.failed else 0
