#!/usr/bin/env python3
"""The portal app's side of the application usage database, for the daemon's tests: records
launches and quits the way every writer of the file must (users, running rows, one period of
use per application while any user runs it), with Python's own sqlite3 and timestamps of six
fractional digits, and can hold the database locked for a while.

    fake-portal-usage.py record DB USER launch|quit APP ISO-TIME ...
    fake-portal-usage.py hold-lock DB MARKER SECONDS
"""
import datetime
import sqlite3
import sys
import time


def connect(path):
    db = sqlite3.connect(path, timeout=5.0, isolation_level=None)
    return db


def user_id(db, name):
    row = db.execute("SELECT user_id FROM users WHERE user_name = ?", (name,)).fetchone()
    if row:
        return row[0]
    db.execute("INSERT INTO users (user_name) VALUES (?)", (name,))
    return db.execute("SELECT user_id FROM users WHERE user_name = ?", (name,)).fetchone()[0]


def app_id(db, name, when):
    row = db.execute("SELECT app_id FROM applications WHERE app_name = ?", (name,)).fetchone()
    if row:
        return row[0]
    db.execute("INSERT INTO applications (app_name, first_launch) VALUES (?, ?)", (name, when))
    return db.execute("SELECT app_id FROM applications WHERE app_name = ?", (name,)).fetchone()[0]


def running_for(db, app, user, other):
    op = "!=" if other else "="
    return db.execute(
        "SELECT count(app_id) FROM running_applications WHERE app_id = ? AND user_id %s ?" % op, (app, user)
    ).fetchone()[0] != 0


def launch(db, user, name, when):
    app = app_id(db, name, when)
    if running_for(db, app, user, False):
        return
    db.execute("INSERT INTO running_applications (app_id, launch_time, user_id) VALUES (?, ?, ?)", (app, when, user))
    if not running_for(db, app, user, True):
        db.execute("UPDATE applications SET last_launch = ?, launch_count = launch_count + 1, app_launch = ? "
                   "WHERE app_id = ?", (when, when, app))
    else:
        db.execute("UPDATE applications SET last_launch = ?, launch_count = launch_count + 1 WHERE app_id = ?",
                   (when, app))


def quit_(db, user, name, when):
    row = db.execute("SELECT app_id, app_launch FROM applications WHERE app_name = ?", (name,)).fetchone()
    if not row or row[1] is None:
        return
    app, start = row
    db.execute("DELETE FROM running_applications WHERE app_id = ? AND user_id = ?", (app, user))
    db.execute("UPDATE applications SET last_quit = ? WHERE app_id = ?", (when, app))
    if not running_for(db, app, user, True):
        seconds = int((datetime.datetime.fromisoformat(when) - datetime.datetime.fromisoformat(start)).total_seconds())
        db.execute("UPDATE applications SET total_usage = total_usage + ? WHERE app_id = ?", (seconds, app))


def record(path, user_name, events):
    db = connect(path)
    user = user_id(db, user_name)
    for i in range(0, len(events), 3):
        kind, name, when = events[i:i + 3]
        when = datetime.datetime.fromisoformat(when).isoformat(timespec="microseconds")
        (launch if kind == "launch" else quit_)(db, user, name, when)
    db.close()


def hold_lock(path, marker, seconds):
    db = connect(path)
    db.execute("BEGIN EXCLUSIVE")
    db.execute("UPDATE applications SET launch_count = launch_count")
    open(marker, "w").write("locked\n")
    time.sleep(float(seconds))
    db.execute("COMMIT")
    db.close()


if __name__ == "__main__":
    if sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif sys.argv[1] == "hold-lock":
        hold_lock(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown command " + sys.argv[1])
