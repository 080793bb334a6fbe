#!/usr/bin/python3
"""The follow-up calendar read by an independent iCalendar library.

Traces are written with python3-dbf into a data folder made by
vekvoro-admin; the calendar vekvoro-admin writes of them must read back in
Debian's python3-icalendar with exactly the open traces: their UIDs, dates
and texts with their commas, semicolons and accents.
Usage: calendar_test.py VEKVORO_ADMIN
"""
import datetime
import os
import subprocess
import sys
import tempfile
import unittest

import dbf
import icalendar

ADMIN = sys.argv[1] if len(sys.argv) > 1 else "vekvoro-admin"

CODES = [{"tr_code": "FU", "tr_desc": "Follow up; call"}]
TRACES = [
    {"file_code": "ACME", "trace_date": datetime.date(2024, 7, 20), "trace_code": "FU", "status": "O",
     "acct_name": "Zoë; Travel, Inc.", "c_sal": "Ms.", "c_first": "Jane", "c_last": "Doe",
     "c_phone": "555-0101", "sales_id": "ABC", "key": "000000000000001",
     "memo": "Call back,\r\nsoon; \\really\\"},
    {"file_code": "BOLT", "trace_date": datetime.date(2024, 7, 15), "trace_code": "FU", "status": "C",
     "acct_name": "Bolt", "sales_id": "ABC", "key": "000000000000002"},
    {"file_code": "CAFE", "trace_date": datetime.date(2024, 12, 31), "trace_code": "FU", "status": "O",
     "acct_name": "Café Ångström, Brasserie; Pâtisserie et Thé", "sales_id": "XYZ",
     "key": "000000000000003"},
]


def admin(*args):
    return subprocess.run([ADMIN, *args], capture_output=True, text=True, encoding="utf-8")


class CalendarReadElsewhere(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.assertEqual(admin("create-data", self.data).returncode, 0)
        for name, rows in (("TRACCODE.DBF", CODES), ("TRACES.DBF", TRACES)):
            table = dbf.Table(os.path.join(self.data, name))
            table.open(dbf.READ_WRITE)
            for row in rows:
                table.append(row)
            table.close()
        self.assertEqual(admin("reindex", self.data, "TRACES", "TRACCODE").returncode, 0)
        self.ics = os.path.join(self.tmp.name, "Traces.ics")

    def tearDown(self):
        self.tmp.cleanup()

    def events(self, *options):
        run = admin("calendar", self.data, *options, "--ics", self.ics)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(self.ics, "rb") as f:
            calendar = icalendar.Calendar.from_ical(f.read())
        self.assertEqual(str(calendar["VERSION"]), "2.0")
        return [c for c in calendar.walk() if c.name == "VEVENT"]

    def test_open_traces_with_their_texts(self):
        events = self.events()
        self.assertEqual([str(e["UID"]) for e in events], ["000000000000001@vekvoro", "000000000000003@vekvoro"])
        acme, cafe = events
        self.assertEqual(acme.decoded("DTSTART"), datetime.date(2024, 7, 20))
        self.assertEqual(acme.decoded("DTEND"), datetime.date(2024, 7, 21))
        self.assertEqual(cafe.decoded("DTEND"), datetime.date(2025, 1, 1))
        self.assertEqual(str(acme["SUMMARY"]), "Follow up; call - Zoë; Travel, Inc.")
        self.assertEqual(str(acme["DESCRIPTION"]),
                         "Account: Zoë; Travel, Inc. (ACME)\nContact: Ms. Jane Doe\nPhone: 555-0101\n\n"
                         "Call back,\nsoon; \\really\\")
        self.assertEqual(str(cafe["SUMMARY"]), "Follow up; call - Café Ångström, Brasserie; Pâtisserie et Thé")
        self.assertIsInstance(acme.decoded("DTSTAMP"), datetime.datetime)
        self.assertEqual(acme.decoded("DTSTAMP").utcoffset(), datetime.timedelta(0))

    def test_the_filter_selects(self):
        self.assertEqual([str(e["UID"]) for e in self.events("--filter", "SALES_ID = 'XYZ'")],
                         ["000000000000003@vekvoro"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
