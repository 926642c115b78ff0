from tests.harness import images, judges
from tests.harness.sandbox import SandboxTest


class ShippedWidth(SandboxTest):
    BITS = 32

    def test_kr_defragments_an_image_and_changes_no_file(self):
        sandbox = self.sandbox()
        image = images.ntfs(sandbox.folder / "d.img", images.aged_files(megabytes=12, count=80))
        before = judges.files(image)
        self.assertTrue(judges.fragmented(before))
        sandbox.attach("D", image)

        result = sandbox.run("kr", "D:")
        self.assertEqual((result.code, result.output.splitlines()[-2:]), (0, ["Defrag Complete", "Finish"]))
        self.assertRegex(result.output, r"\n[1-9]\d*% of the drive is fragmented\nDefragmenting drive D:\n")
        sandbox.detach("D")
        after = judges.files(image)
        self.assertEqual(judges.fragmented(after), {})
        self.assertEqual(judges.contents(after), judges.contents(before))
        judges.assert_clean(image)
