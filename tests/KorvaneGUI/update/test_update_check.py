"""The update check of the real program, against a server on the loopback interface."""

import socket
from datetime import datetime, timezone

from tests.harness.waiting import PATIENCE_SECONDS, wait_until
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.filelists.test_search import SearchTab
from tests.KorvaneGUI.korvane import KorvaneTest, scattered_drive

WM_MENUSELECT, MENU_CLOSED = 0x11F, 0xFFFF0000
NEVER = "19700101"
LINK = "Check for updates..."
OPENED_DOWNLOAD_PAGE = "ShellExecute http://127.0.0.1/download?v=1.00.000&l=1031"


def today():
    return datetime.now(timezone.utc).strftime("%Y%m%d")


class UpdateCheckTest(KorvaneTest):
    def setUp(self):
        super().setUp()
        self.server = self.enterContext(socket.socket())
        self.server.bind(("127.0.0.1", 0))
        self.server.settimeout(PATIENCE_SECONDS)

        folder = self.computer.program_folder
        placeholder, port = (text.encode("utf-16-le") for text in ("#####", f"{self.server.getsockname()[1]:05}"))
        library = (folder / "LoopbackAddresses.dll").read_bytes()
        (folder / "lang-1031.dll").write_bytes(library.replace(placeholder, port))
        self.store_settings(Language="1031")

    def start_and_take_request(self, *arguments):
        """Returns the main window, and the connection on which the program now waits for its reply."""
        self.server.listen()
        main = self.start(*arguments)
        connection = self.enterContext(self.server.accept()[0])
        with connection.makefile() as lines:
            request = list(iter(lambda: lines.readline().strip(), ""))
        self.assertEqual(request[0], "GET /update?v=1.00.000&l=1031 HTTP/1.1")
        self.assertIn("User-Agent: Korvane", request)
        return main, connection

    def start_and_reply(self, body, *arguments):
        main, connection = self.start_and_take_request(*arguments)
        connection.sendall(f"HTTP/1.1 200 OK\r\nContent-Length: {len(body)}\r\n\r\n{body}".encode())
        connection.close()
        return main

    def dismiss(self, caption, message, button="OK"):
        box = self.gui.message_box(caption)
        self.assertIn(message, box.message)
        box.answer(button)

    def pages_opened(self):
        return [call for call in self.computer.recorded_calls() if call.startswith("ShellExecute")]

    def test_a_new_version_is_offered_and_yes_opens_the_download_page(self):
        self.store_settings(UpdateFrequency=0)
        first_day = today()
        for button, opened in (("No", []), ("Yes", [OPENED_DOWNLOAD_PAGE])):
            main = self.start_and_reply("$$$|1|1.20.310|$$$")
            self.dismiss("New version available", "New version of Korvane (1.20.310) is available", button)
            wait_until(lambda: len(self.pages_opened()) >= len(opened), "the download page")
            main.quit()
            self.assertEqual(self.pages_opened(), opened)
        stored = self.stored_settings()
        self.assertIn(stored["UpdateKey"], (first_day, today()))
        self.assertEqual(stored["UpdateFrequency"], 0)

    def test_the_offer_waits_until_an_open_box_is_answered(self):
        self.store_settings(UpdateFrequency=0)
        self.computer.attach("D", scattered_drive())

        def verify(main):
            main.begin("D", korvane.CHECK_DRIVE)
            return self.gui.message_box("Korvane")

        def refuse_a_search(main):
            # The search page shows this box of itself, not through the main window.
            SearchTab(main, "D").search(smaller=0)
            return self.gui.message_box("Invalid parameters")

        for first_box in (verify, refuse_a_search):
            main, connection = self.start_and_take_request("/debug")
            box = first_box(main)
            body = "$$$|1|1.20.310|$$$"
            connection.sendall(f"HTTP/1.1 200 OK\r\nContent-Length: {len(body)}\r\n\r\n{body}".encode())
            connection.close()
            wait_until(lambda: self.logged("CheckForUpdate succeeded"), "the reply to be read")
            main.settle()
            self.assertEqual(self.gui.message_boxes(), [box])
            box.answer("OK")
            self.dismiss("New version available", "New version of Korvane (1.20.310) is available", "No")
            main.quit()
            for log in self.computer.program_folder.glob("Korvane.exe.[[]*.txt"):
                log.unlink()

    def logged(self, text):
        return any(text in log.read_text() for log in self.computer.program_folder.glob("Korvane.exe.[[]*.txt"))

    def test_a_debug_run_always_checks_and_says_that_there_is_nothing_new(self):
        self.store_settings(UpdateCheck=0, UpdateKey=today())
        self.start_and_reply("$$$|0|1.00.000|$$$", "/debug1")
        self.dismiss("Debug info", "No updates available")

    def test_a_bad_an_empty_and_an_overlong_reply_are_reported(self):
        self.store_settings(UpdateFrequency=0)
        for body in ("<html>Sign in to this network</html>", "", f"$$$|1|{'7' * 117}|$$$ and more"):
            main = self.start_and_reply(body)
            self.dismiss("Check for updates error", "Server returned invalid string")
            main.quit()

    def test_a_closed_port_is_reported_and_counts_as_a_check(self):
        main = self.start()
        self.dismiss("Check for updates error", "Internet connection not found")
        main.quit()
        self.assertNotEqual(self.stored_settings()["UpdateKey"], NEVER)

    def test_the_window_closes_while_the_server_stalls(self):
        main, _ = self.start_and_take_request()
        main.quit()
        stored = self.stored_settings()
        self.assertEqual((stored["UpdateKey"], stored["UpdateFrequency"]), (NEVER, 10))

    def test_nothing_is_asked_when_the_check_is_off_or_not_due(self):
        self.server.listen()
        for settings in ({"UpdateCheck": 0}, {"UpdateCheck": 1, "UpdateKey": today()}):
            self.store_settings(**settings)
            self.start().quit()
        self.server.setblocking(False)
        self.assertRaises(BlockingIOError, self.server.accept)

    def test_the_link_opens_the_download_page(self):
        self.store_settings(UpdateCheck=0)
        self.start().child(LINK).click()
        wait_until(lambda: self.pages_opened() == [OPENED_DOWNLOAD_PAGE], "the download page")

    def test_without_addresses_there_is_neither_check_nor_link(self):
        self.store_settings(Language="1033")
        main = self.start()
        self.assertEqual(main.children(LINK), [])
        main.send(WM_MENUSELECT, MENU_CLOSED)
        self.assertEqual(main.children(LINK), [])
        main.quit()
        self.assertEqual(self.stored_settings()["UpdateKey"], NEVER)
