from tests.harness.sandbox import SandboxTest


def item(parameters):
    return (f"Korvane Volume D Task|C:\\Korvane\\kr.exe|{parameters}|C:\\Korvane|a comment|a creator|flags 0x2000|"
            "idle 2 30|limit 5000|priority 0x40|type 1 from 2090-03-04 05:06 every 7")


class WorkItems(SandboxTest):
    def setUp(self):
        self.computer = self.sandbox()

    def work(self, command, *parameters):
        return self.computer.run("WorkItems", command, "D", *parameters).output.strip()

    def job_files(self):
        return [path.name for path in self.computer.host_path("C:\\windows").glob("[Tt]asks/*.job")]

    def test_item_is_saved_replaced_only_on_request_and_deleted(self):
        self.assertEqual(self.work("show"), "")
        self.assertEqual(self.work("add", "first"), "saved")
        self.assertEqual(self.work("add", "second"), "kept")
        self.assertEqual(self.work("show"), item("first"))
        self.assertEqual(self.work("replace", "third"), "saved")
        self.assertEqual(self.work("show"), item("third"))
        self.assertEqual(self.job_files(), ["Korvane Volume D Task.job"])
        self.assertEqual([self.work("delete"), self.work("delete"), self.work("show")], ["0x0", "0x1", ""])

    def test_failure_is_reported_and_loses_no_schedule(self):
        self.computer.set_switch("scheduler-refuses", "Save")
        self.assertEqual((self.work("add", "half"), self.job_files()), ("thrown 0x80070005", []))

        self.computer.set_switch("scheduler-refuses", None)
        self.work("add", "first")
        for call in ("SetPriority", "AddWorkItem", "Save", "Delete"):
            with self.subTest(call):
                self.computer.set_switch("scheduler-refuses", call)
                self.assertRegex(self.work("replace", "second"), "^thrown 0x8")
                self.assertEqual(self.work("show"), item("first"))
        self.assertEqual(self.work("delete"), "0x80070005")

    def test_saving_waits_for_the_service_to_read_the_new_item_and_never_deletes_it_for_that(self):
        self.computer.set_switch("scheduler-reads-new-items", "on")
        self.assertEqual(self.work("add", "first"), "saved")
        self.assertEqual(self.work("replace", "second"), "saved")
        self.assertEqual(self.work("show"), item("second"))

        # A service that never lets go: the item is left as it was added, and the failure is reported.
        self.computer.set_switch("scheduler-reads-new-items", "forever")
        self.assertEqual(self.work("replace", "third"), "thrown 0x80070020")
        self.assertEqual(self.job_files(), ["Korvane Volume D Task.job"])
