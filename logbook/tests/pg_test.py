#!/usr/bin/env python3
"""The logbook on a real PostgreSQL server that this test starts itself
(initdb and pg_ctl in a temporary folder, on a free port, stopped at the
end; as root the server runs as the user nobody): the same answers as a
SQLite store for the same commands, concurrent pushes, a push killed in the
middle of a file, sync, passwords, a log of bytes that are no UTF-8 and of
escape sequences, reads that make nothing, and a wait for a lock.

    pg_test.py LOGBOOK DATA_DIR [TEST...]

POSTGRESQL_BIN names the folder of initdb and pg_ctl (default that of the
newest PostgreSQL that Debian's postgresql package installed).
"""
import csv
import datetime
import glob
import io
import os
import pwd
import re
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

LOGBOOK = DATA = None
PG_BIN = os.environ.get("POSTGRESQL_BIN") or max(
    (os.path.dirname(p) for p in glob.glob("/usr/lib/postgresql/*/bin/initdb")),
    key=lambda d: int(d.split("/")[-2]) if d.split("/")[-2].isdigit() else 0,
    default="/usr/lib/postgresql/15/bin")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """A PostgreSQL cluster in a temporary folder. Local (socket) logins
    are trusted, for the superuser that sets databases up; TCP logins, which
    the logbook uses, need the password of the role lab."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="logbook-pg-")
        os.chmod(self.tmp, 0o755)
        self.data = os.path.join(self.tmp, "data")
        self.port = free_port()
        self.password = "pw-" + secrets.token_hex(8)
        self.as_user = []
        if os.geteuid() == 0:
            # PostgreSQL refuses to run as root.
            nobody = pwd.getpwnam("nobody")
            os.chown(self.tmp, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]

    def server_command(self, *args):
        subprocess.run(self.as_user + list(args), check=True, capture_output=True, cwd=self.tmp)

    def start(self):
        self.server_command(f"{PG_BIN}/initdb", "-D", self.data, "-U", "postgres", "--auth-local=trust",
                            "--auth-host=scram-sha-256", "--encoding=UTF8", "--locale=C.UTF-8")
        options = (f"-p {self.port} -k {self.tmp} -c listen_addresses=127.0.0.1 -c fsync=off "
                   "-c synchronous_commit=off -c max_connections=60")
        self.server_command(f"{PG_BIN}/pg_ctl", "-D", self.data, "-l", os.path.join(self.tmp, "server.log"),
                            "-w", "-t", "60", "-o", options, "start")
        self.sql(f"CREATE ROLE lab LOGIN PASSWORD '{self.password}'")

    def stop(self):
        try:
            if os.path.exists(os.path.join(self.data, "postmaster.pid")):
                self.server_command(f"{PG_BIN}/pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop")
        finally:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def sql(self, statement, db="postgres"):
        done = subprocess.run(["psql", "-X", "-q", "-h", self.tmp, "-p", str(self.port), "-U", "postgres", "-d", db,
                               "-v", "ON_ERROR_STOP=1", "-At", "-c", statement],
                              capture_output=True, text=True, check=True)
        return done.stdout.strip()

    def new_database(self):
        name = "lab_" + secrets.token_hex(4)
        self.sql(f"CREATE DATABASE {name} OWNER lab")
        return name

    def url(self, db):
        return f"postgresql://lab@127.0.0.1:{self.port}/{db}"


SERVER = None


def setUpModule():
    global SERVER
    SERVER = Server()
    try:
        SERVER.start()
    except BaseException:
        SERVER.stop()
        raise


def tearDownModule():
    SERVER.stop()


def pencaster_blocks(count, start, host_tag=""):
    """count Pencaster blocks in the program's text form, one a minute from
    start, each with its own values: the first block of a real log with its
    dates and first value changed."""
    with open(os.path.join(DATA, "suite_24bit_VideoLog.txt")) as f:
        text = f.read()
    starts = [m.start() for m in re.finditer(r"\n    \*{20}", text)]
    template = text[:starts[1] + 1]
    assert "22/12/2026 10:26:8 " in template and "5504.31" in template
    out = []
    for i in range(count):
        t = start + datetime.timedelta(minutes=i)
        when = f"{t.day}/{t.month}/{t.year} {t.hour}:{t.minute}:{t.second}"
        block = template.replace("22/12/2026 10:26:8 ", when + " ").replace("22/12/2026 10:26:37", when)
        out.append(block.replace("5504.31", "%7.2f" % (1000 + (i % 9000) + 0.01 * len(host_tag))))
    return "".join(out)


class Postgres(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.db = SERVER.new_database()
        self.url = SERVER.url(self.db)
        # A home of its own, so no ~/.pgpass of the user running the test
        # takes part; the password comes from the environment.
        self.env = dict(os.environ, HOME=self.tmp.name, PGPASSWORD=SERVER.password)
        self.env.pop("LOGBOOK_DB", None)
        self.env.pop("PGPASSFILE", None)

    def tearDown(self):
        self.tmp.cleanup()

    def logbook(self, *args, status=0, env=None, db=None):
        location = db if db is not None else self.url
        done = subprocess.run([LOGBOOK, "--db", location, *args], capture_output=True, text=True,
                              env=env or self.env, cwd=DATA)
        if status is not None:
            self.assertEqual(done.returncode, status, f"{args}: {done.stdout}\n{done.stderr}")
        return done

    @staticmethod
    def end(process):
        """Stops a process a failed test left running."""
        if process.poll() is None:
            process.kill()
        process.communicate()

    def count(self, table="runs"):
        return int(SERVER.sql(f"SELECT count(*) FROM {table}", self.db))

    def write(self, name, text):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_the_same_answers_as_sqlite(self):
        sqlite = os.path.join(self.tmp.name, "logbook.sqlite")
        forms = ["pencaster_forms.txt", "flitterdeck_forms.txt", "trellisor_forms.txt", "rasterhold_forms.txt"]
        # (arguments, exit status); an import on SQLite is a push on
        # PostgreSQL. Files are named relative to the data folder, so both
        # stores keep the same source names.
        steps = [
            (["import", "--machine", "lab1", *forms], 0),
            (["import", *forms], 0),
            (["import", "records.jsonl"], 3),  # a record replaces its text block
            (["import", "--machine", "lab2", "suite_24bit_VideoLog.txt", "suite_24bit_BMPTime.txt"], 0),
            (["import", "damaged.txt"], 3),
            (["import", "--machine", "labA", "repeat_a.txt"], 0),
            (["import", "--machine", "labB", "repeat_b.txt"], 0),
            (["import", "--machine", "labB", "repeat_b.txt"], 0),
            (["import", "--machine", "lab3", "wayland_forms.txt"], 0),
            (["list", "--all"], 0),
            (["list", "--program", "pencaster", "--limit", "4"], 0),
            (["list", "--machine", "lab1", "--state", "escape"], 0),
            (["list", "--latest", "--machine", "lab2"], 0),
            (["list", "--latest", "--machine", "lab1", "--program", "trellisor"], 0),
            (["compare", "--all", "labA", "labB"], 0),
            (["compare", "labA", "labB"], 0),
            (["compare", "--all", "--program", "pencaster", "lab1", "lab2"], 0),
            (["compare", "--all", "--fail-on-regression", "labA", "labB"], 1),
            (["compare", "labA", "nobody"], 1),
            (["list", "--latest", "--machine", "lab3"], 0),
            (["compare", "--by-backend", "lab3"], 0),
            (["compare", "--by-backend", "--all", "lab3"], 0),
            (["compare", "--program", "flitterdeck", "lab1", "lab3"], 4),  # X11 against Wayland
            (["compare", "--across-backends", "--program", "flitterdeck", "lab1", "lab3"], 0),
            (["export", "--format", "csv"], 0),
            (["export", "--format", "json", "--machine", "lab1"], 0),
            (["export", "--format", "csv", "--program", "rasterhold", "--state", "complete"], 0),
            (["show", "9999"], 1),
        ]
        for args, status in steps:
            lite = self.logbook(*args, status=status, db=sqlite)
            pg = self.logbook(*(["push", *args[1:]] if args[0] == "import" else args), status=status)
            self.assertEqual(pg.stdout, lite.stdout, args)
            self.assertEqual(pg.stderr, lite.stderr, args)
        ids = self.logbook("list", "--all", "--ids", db=sqlite).stdout.split()
        self.assertEqual(self.logbook("list", "--all", "--ids").stdout.split(), ids)
        self.assertGreater(len(ids), 40)
        for run in ids:
            self.assertEqual(self.logbook("show", run).stdout, self.logbook("show", run, db=sqlite).stdout, run)
        for pair in ([ids[-1], ids[-2]], [",".join(ids[-5:]), ",".join(ids[:3])]):
            pg, lite = self.logbook("compare", *pair, status=None), self.logbook("compare", *pair, db=sqlite, status=None)
            self.assertEqual((pg.returncode, pg.stdout, pg.stderr), (lite.returncode, lite.stdout, lite.stderr), pair)
        # The answers hold what the samples hold, not only the same nothing.
        exported = list(csv.DictReader(io.StringIO(self.logbook("export", "--format", "csv").stdout, newline="")))
        egg = [r for r in exported if r["test"] == "Shaded Egg" and r["source"] == "record"]
        self.assertEqual([r["value"] for r in egg], ["82.31"])
        self.assertIn("lab1", {r["machine"] for r in exported})
        self.assertRegex(self.logbook("compare", "--all", "labA", "labB").stdout, r"\n  BitBlt1 .* 0\.0079  slower\n")

    def test_a_store_from_before_the_back_end_is_read_and_brought_up_to_date(self):
        # A store of the step before the back end's column: the current one
        # with that column and step taken away.
        self.logbook("push", "--machine", "labA", "repeat_a.txt")
        SERVER.sql("ALTER TABLE runs DROP COLUMN backend; UPDATE schema_version SET version = 2", self.db)
        listed = self.logbook("list", "--all").stdout.splitlines()
        self.assertEqual(len(listed), 1 + 5)
        self.assertEqual({l.split()[-2] for l in listed[1:]}, {"x11"})
        self.assertIn("A 5 runs, B 5 runs", self.logbook("compare", "--all", "labA", "labA").stdout)
        self.assertEqual(SERVER.sql("SELECT version FROM schema_version", self.db), "2")  # a read changes nothing
        self.logbook("push", "--machine", "labA", "wayland_forms.txt")
        self.assertEqual(SERVER.sql("SELECT version FROM schema_version", self.db), "3")
        self.assertEqual(SERVER.sql("SELECT backend, count(*) FROM runs GROUP BY backend ORDER BY backend", self.db),
                         "wayland|5\nx11|7")
        self.assertIn("\nflitterdeck on Wayland: A 1 run, B 1 run\n",
                      self.logbook("compare", "labA", "labA").stdout)

    def test_sync_brings_a_local_store_in(self):
        sqlite = os.path.join(self.tmp.name, "local.sqlite")
        for args in (["--machine", "lab1", "trellisor_forms.txt", "pencaster_forms.txt"],
                     ["records.jsonl"], ["--machine", "labA", "repeat_a.txt"]):
            subprocess.run([LOGBOOK, "--db", sqlite, "import", *args], cwd=DATA, env=self.env, capture_output=True)
        local = self.logbook("list", "--all", "--ids", db=sqlite).stdout.split()
        # The shared store holds one of the files already.
        self.logbook("push", "--machine", "labA", "repeat_a.txt")
        out = self.logbook("sync", "--from", "sqlite:" + sqlite, "--to", self.url, db=self.url).stdout
        self.assertEqual(out, f"sqlite:{sqlite}: {len(local)} runs read, {len(local) - 5} added, "
                              f"5 already stored in {self.url}\n")
        self.assertEqual(self.count(), len(local))

        def rows(location):
            text = self.logbook("export", "--format", "csv", db=location).stdout
            return sorted(tuple(v for k, v in r.items() if k != "run_id")
                          for r in csv.DictReader(io.StringIO(text, newline="")))
        self.assertEqual(rows(self.url), rows(sqlite))
        self.assertGreater(len(rows(sqlite)), 50)
        # Again: nothing new; LOGBOOK_DB names the target.
        env = dict(self.env, LOGBOOK_DB=self.url)
        again = subprocess.run([LOGBOOK, "sync", "--from", "sqlite:" + sqlite], capture_output=True, text=True,
                               env=env)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn(f"{len(local)} runs read, 0 added, {len(local)} already stored", again.stdout)
        # The text block the record replaced is known by its time and values.
        pushed = self.logbook("push", "trellisor_forms.txt").stdout
        self.assertIn("10 runs read, 0 added, 9 already stored, 1 described by stored records", pushed)
        self.assertEqual(self.count(), len(local))
        self.logbook("sync", "--from", "sqlite:" + os.path.join(self.tmp.name, "missing.sqlite"), status=2)
        self.logbook("sync", "--from", self.url, "--to", self.url, status=2)

    def test_eight_machines_pushing_at_once_store_every_run_once(self):
        start = datetime.datetime(2026, 1, 1, 8, 0, 0)
        common = self.write("common.txt", pencaster_blocks(50, start - datetime.timedelta(days=30), "common"))
        procs = []
        for k in range(8):
            own = self.write(f"farm{k}.txt", pencaster_blocks(50, start + datetime.timedelta(days=k), f"farm{k}"))
            # Every process pushes its own 50 runs and the 50 all of them share,
            # in either order, into a database none has set up yet.
            files = [own, common] if k % 2 else [common, own]
            procs.append(subprocess.Popen([LOGBOOK, "--db", self.url, "push", "--machine", f"farm{k}", *files],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=self.env))
            self.addCleanup(self.end, procs[-1])
        added = already = 0
        for p in procs:
            out, err = p.communicate(timeout=240)
            self.assertEqual(p.returncode, 0, err)
            self.assertEqual(err, "")
            for a, b in re.findall(r"50 runs read, (\d+) added, (\d+) already stored", out):
                added += int(a)
                already += int(b)
        self.assertEqual((added, already), (8 * 50 + 50, 7 * 50))
        self.assertEqual(self.count(), 450)
        self.assertEqual(SERVER.sql("SELECT count(DISTINCT identity) FROM runs", self.db), "450")
        for k in range(8):
            own = self.logbook("list", "--machine", f"farm{k}", "--all").stdout
            self.assertEqual(len(re.findall(rf"farm{k}\.txt:\d+", own)), 50, own)
        self.assertEqual(self.count("machines"), 8)
        self.assertEqual(SERVER.sql("SELECT count(*) FROM tests", self.db), "8")

    def test_a_push_killed_in_the_middle_of_a_file_stores_nothing_of_it(self):
        self.logbook("push", "--machine", "labA", "repeat_a.txt")
        before = {t: self.count(t) for t in ("runs", "machines", "tests", "setups", "aliases")}
        runs = 20000
        big = self.write("big.txt", pencaster_blocks(runs, datetime.datetime(2025, 1, 1)))
        push = subprocess.Popen([LOGBOOK, "--db", self.url, "push", "--machine", "big", big],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        self.addCleanup(self.end, push)
        # Wait until the push is inserting its runs, inside its transaction.
        inserting = ("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'logbook' "
                     "AND xact_start IS NOT NULL AND query LIKE 'INSERT INTO runs%'")
        deadline = time.monotonic() + 60
        while SERVER.sql(inserting) == "0":
            self.assertIsNone(push.poll(), "the push ended before it could be killed: make the file larger")
            self.assertLess(time.monotonic(), deadline, "the push never started inserting")
            time.sleep(0.005)
        push.send_signal(signal.SIGKILL)
        push.communicate()
        self.assertEqual(push.returncode, -signal.SIGKILL)
        gone = "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'logbook'"
        while SERVER.sql(gone) != "0":
            time.sleep(0.05)
        self.assertEqual({t: self.count(t) for t in before}, before)
        # Pushed again, the file is stored whole.
        out = self.logbook("push", "--machine", "big", big).stdout
        self.assertIn(f"{runs} runs read, {runs} added, 0 already stored", out)
        self.assertEqual(self.count(), before["runs"] + runs)

    def test_passwords_come_only_from_the_standard_places(self):
        wrong = dict(self.env, PGPASSWORD="not-the-" + SERVER.password)
        done = self.logbook("list", env=wrong, status=1)
        self.assertIn(f"logbook: cannot connect to {self.url}: ", done.stderr)
        self.assertIn('password authentication failed for user "lab"', done.stderr)
        self.assertNotIn(SERVER.password, done.stderr)
        self.assertEqual(done.stdout, "")
        # A password in the URL is refused, on the command line and in
        # LOGBOOK_DB, and never shown.
        secret = "t0p-" + secrets.token_hex(4)
        for form in (f"postgresql://lab:{secret}@127.0.0.1:{SERVER.port}/{self.db}",
                     f"postgres://lab@127.0.0.1:{SERVER.port}/{self.db}?sslmode=disable&password={secret}"):
            shown = form.replace(":" + secret, "").replace("&password=" + secret, "")
            for env, db in ((self.env, form), (dict(self.env, LOGBOOK_DB=form), "")):
                args = [LOGBOOK, *(["--db", db] if db else []), "push", os.path.join(DATA, "repeat_a.txt")]
                done = subprocess.run(args, capture_output=True, text=True, env=env)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(f"logbook: {shown} carries a password", done.stderr)
                self.assertNotIn(secret, done.stderr + done.stdout)
        # ~/.pgpass, without PGPASSWORD, and LOGBOOK_DB naming the store.
        with open(os.path.join(self.tmp.name, ".pgpass"), "w") as f:
            f.write(f"127.0.0.1:{SERVER.port}:*:lab:{SERVER.password}\n")
        os.chmod(os.path.join(self.tmp.name, ".pgpass"), 0o600)
        env = {k: v for k, v in self.env.items() if k != "PGPASSWORD"}
        env["LOGBOOK_DB"] = self.url
        done = subprocess.run([LOGBOOK, "push", "repeat_a.txt"], capture_output=True, text=True, env=env, cwd=DATA)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.count(), 5)
        # No server there: a clear failure, and push refuses a local file.
        closed = f"postgresql://lab@127.0.0.1:{free_port()}/{self.db}"
        done = self.logbook("list", db=closed, status=1)
        self.assertIn(f"logbook: cannot connect to {closed}: ", done.stderr)
        done = self.logbook("push", "repeat_a.txt", db=os.path.join(self.tmp.name, "local.sqlite"), status=2)
        self.assertIn("push sends runs to a shared PostgreSQL store", done.stderr)

    # Text from logs on the way to the server and back, reads that never
    # write, and sessions that do not wait without a word.

    def test_a_log_with_bytes_that_are_no_utf8_and_escape_sequences_is_pushed(self):
        with open(os.path.join(DATA, "suite_24bit_VideoLog.txt"), "rb") as f:
            text = f.read()
        block = text[:text.index(b"\n    ****", 10) + 1]
        brand = b'=HYPERLINK("http://x.example/","y") \xff\x1b[2J\x1b]0;PWNED\x07 EPYC'
        path = self.write("hostile.txt", "")
        with open(path, "wb") as f:
            f.write(block.replace(b"  AMD EPYC Measured", b"  " + brand + b" Measured"))
        self.logbook("push", path)
        listed = subprocess.run([LOGBOOK, "--db", self.url, "list"], capture_output=True, env=self.env)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        # Byte by byte: no control but the line feeds, no raw 0xFF.
        for i, byte in enumerate(listed.stdout):
            self.assertFalse(byte < 0x20 and byte != 0x0a or byte in (0x7f, 0xff), f"byte {byte:#x} at {i}")
        shown = listed.stdout.decode("utf-8")
        self.assertIn('=HYPERLINK("http://x.example/","y") \ufffd\\x1b[2J\\x1b]0;PWNED\\x07 EPYC, 15 CPUs, 24 GB', shown)
        # Stored as valid UTF-8, the 0xFF as U+FFFD, the escapes as they were.
        stored = SERVER.sql("SELECT name FROM machines", self.db)
        self.assertEqual(stored, '=HYPERLINK("http://x.example/","y") \ufffd\x1b[2J\x1b]0;PWNED\x07 EPYC, 15 CPUs, 24 GB')
        exported = self.logbook("export", "--format", "csv").stdout
        rows = list(csv.DictReader(io.StringIO(exported, newline="")))
        self.assertEqual(len(rows), 8)
        for row in rows:
            self.assertTrue(row["machine"].startswith("'=HYPERLINK("), row["machine"])
            self.assertTrue(row["setup.cpu_brand"].startswith("'=HYPERLINK("), row["setup.cpu_brand"])
            float(row["value"])
        self.assertIn(',"\'=HYPERLINK(""http://x.example/"",""y"") ', exported)

    def test_reads_never_make_a_logbook(self):
        for args in (["list"], ["export", "--format", "csv"], ["compare", "a", "b"], ["show", "1"]):
            done = self.logbook(*args, status=1)
            self.assertIn(f"logbook: {self.url} holds no logbook yet; a push makes one", done.stderr)
        self.assertEqual(SERVER.sql("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'", self.db), "0")
        self.logbook("push", "--machine", "labA", "repeat_a.txt")
        self.logbook("list")
        self.logbook("list", "--machine", "nobody", status=4)

    def test_a_wait_for_a_lock_is_reported_and_ends(self):
        self.logbook("push", "--machine", "labA", "repeat_a.txt")
        # A session that holds the runs table and does not let go.
        holder = subprocess.Popen(["psql", "-X", "-q", "-h", SERVER.tmp, "-p", str(SERVER.port), "-U", "postgres",
                                   "-d", self.db, "-v", "ON_ERROR_STOP=1", "-At"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.end, holder)
        holder.stdin.write("SET application_name = 'holder';\nBEGIN;\nLOCK TABLE runs IN ACCESS EXCLUSIVE MODE;\n"
                           "SELECT 'locked';\n")
        holder.stdin.flush()
        self.assertEqual(holder.stdout.readline().strip(), "locked")
        started = time.monotonic()
        done = self.logbook("--timeout", "5", "list", status=1)
        took = time.monotonic() - started
        self.assertGreaterEqual(took, 4.5)
        self.assertLess(took, 30)
        self.assertIn(f"logbook: listing the runs at {self.url} has waited 3 s: it waits for a lock held by server "
                      "process ", done.stderr)
        # The holder's name; its state only a role that may read all
        # statistics sees.
        self.assertRegex(done.stderr, r"server process \d+ \(holder[,)]")
        self.assertIn(f"logbook: {self.url}: listing the runs gave up after 5 s waiting for a lock that another "
                      "session holds", done.stderr)
        holder.communicate("COMMIT;\n", timeout=30)
        self.logbook("--timeout", "5", "list")


if __name__ == "__main__":
    LOGBOOK, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
