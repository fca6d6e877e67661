#!/usr/bin/env python3
"""pages.py MAN_DIR HAND_DIR PROGRAM...: the manual pages as a reader sees them.

Every page made by the build (MAN_DIR/*.1, and the compressed ones beside
them) and every hand-written page (HAND_DIR/*.1) renders with groff -ww
without a word; at 80 columns each row of a program's test table (as its
--help lists them) stands on a line of its own, the footer holds the page's
source, date and title apart, and SEE ALSO does not name the page itself."""
import gzip
import os
import re
import shlex
import subprocess
import sys
import unittest

MAN_DIR, HAND_DIR, PROGRAMS = sys.argv[1], sys.argv[2], sys.argv[3:]
del sys.argv[1:]


def read_page(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as f:
        return f.read()


def rendered(path):
    env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LANG="C.UTF-8")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    done = subprocess.run(["man", "-l", path], capture_output=True, text=True, env=env, check=True)
    return done.stdout.splitlines()


def pages():
    found = [os.path.join(MAN_DIR, n) for n in sorted(os.listdir(MAN_DIR)) if n.endswith(".1")]
    found += [os.path.join(HAND_DIR, n) for n in sorted(os.listdir(HAND_DIR)) if n.endswith(".1")]
    return found


def squeezed(text):
    return " ".join(text.split())


class Pages(unittest.TestCase):
    def test_every_page_is_built_and_compressed(self):
        names = {os.path.basename(p)[:-2] for p in pages()}
        for program in PROGRAMS:
            self.assertIn(os.path.basename(program).removesuffix("32"), names)
        for page in pages():
            if page.startswith(MAN_DIR):
                self.assertEqual(read_page(page + ".gz"), read_page(page), page)

    def test_groff_has_no_warnings(self):
        for page in pages():
            done = subprocess.run(["groff", "-ww", "-z", "-man", page], capture_output=True, text=True)
            self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""), page)

    def test_footer_and_see_also(self):
        for page in pages():
            name = os.path.basename(page)[:-2]
            th = next(l for l in read_page(page).splitlines() if l.startswith(".TH "))
            fields = shlex.split(th.replace("\\-", "-"))
            date, source = fields[3], fields[4]
            lines = [l for l in rendered(page) if l.strip()]
            footer = lines[-1]
            self.assertLessEqual(len(footer), 80, page)
            self.assertRegex(footer, r"^%s {2,}%s {2,}%s\(1\)$" % (re.escape(source), re.escape(date),
                                                                   re.escape(name.upper())), page)
            text = "\n".join(lines[1:-1])
            see_also = text.split("\nSEE ALSO\n", 1)
            self.assertEqual(len(see_also), 2, "%s has no SEE ALSO" % page)
            section = re.split(r"\n\S", see_also[1], maxsplit=1)[0]
            self.assertNotIn("%s(1)" % name, section, page)
            self.assertNotIn("scripts/", text, "%s names a script the package does not ship" % page)

    def test_table_rows_stay_whole(self):
        for program in PROGRAMS:
            name = os.path.basename(program).removesuffix("32")
            help_text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
            # The test table: the rows under "Tests:", or Rasterhold's columns.
            block = re.search(r"(?:^Tests:|headings:)\n((?:  \S.*\n)+)", help_text, re.M)
            self.assertIsNotNone(block, name)
            rows = block.group(1).splitlines()
            self.assertGreaterEqual(len(rows), 5, name)
            shown = {squeezed(l) for l in rendered(os.path.join(MAN_DIR, name + ".1"))}
            for row in rows:
                self.assertIn(squeezed(row), shown, "%s: the row '%s' is broken" % (name, row.strip()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
