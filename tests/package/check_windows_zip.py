"""The Windows ZIP as a user gets it, checked on the build machine.

    check_windows_zip.py BUILD_DIR SITE OBJDUMP WINE_RUN START_AND_CLOSE_EXE

cpack makes the ZIP from the cross-compiled tree; it holds one folder with exactly tavolin.exe
and README.txt. The read-me is UTF-8 with a byte-order mark and CR LF line ends (what Notepad of
Windows 7 shows as Chinese text on separate lines) and names the site and the program. The
program is a stripped Windows GUI program. Unpacked into a folder with Chinese characters and a
space in its path, as a user's Documents folder may be, it starts under Wine, shows its main
window and ends with exit code 0 when that window is closed.
"""

import glob
import os
import subprocess
import sys
import tempfile
import zipfile


def fail(reason):
    print(f"FAIL: {reason}", file=sys.stderr)
    sys.exit(1)


def windows_path(path):
    # Wine's drive Z: is the host's root.
    return "Z:" + path.replace("/", "\\")


def main():
    build, site, objdump, wine_run, starter = sys.argv[1:6]
    with tempfile.TemporaryDirectory() as work:
        made = subprocess.run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"),
                               "-B", os.path.join(work, "out")],
                              capture_output=True, text=True)
        if made.returncode != 0:
            fail("cpack failed:\n" + made.stdout + made.stderr)
        zips = glob.glob(os.path.join(work, "out", "*.zip"))
        if [os.path.basename(z) for z in zips] != ["tavolin-1.1.1.0-win64.zip"]:
            fail(f"cpack made {zips}, expected tavolin-1.1.1.0-win64.zip")

        with zipfile.ZipFile(zips[0]) as archive:
            names = sorted(n for n in archive.namelist() if not n.endswith("/"))
            expected = ["tavolin-1.1.1.0-win64/README.txt", "tavolin-1.1.1.0-win64/tavolin.exe"]
            if names != expected:
                fail(f"the ZIP holds {names}, expected {expected}")
            for info in archive.infolist():
                print(f"  {info.file_size:>9}  {info.filename}")
            readme = archive.read("tavolin-1.1.1.0-win64/README.txt")
            unpacked = os.path.join(work, "张三 的文档")
            archive.extractall(unpacked)

        if not readme.startswith(b"\xef\xbb\xbf"):
            fail("README.txt has no UTF-8 byte-order mark")
        if readme.count(b"\n") != readme.count(b"\r\n") or readme.count(b"\r") != readme.count(
                b"\r\n") or readme.count(b"\r\n") < 10:
            fail("README.txt has line ends other than CR LF")
        text = readme[3:].decode("utf-8")
        for needed in (site, "tavolin.exe", "1.1.1.0", "加载学期", "添加数据", "保存"):
            if needed not in text:
                fail(f"README.txt does not mention {needed}")
        if "@" in text.replace(site, ""):
            fail("README.txt has a placeholder left")

        program = os.path.join(unpacked, "tavolin-1.1.1.0-win64", "tavolin.exe")
        headers = subprocess.run([objdump, "-h", "-p", program], capture_output=True,
                                 text=True, check=True).stdout
        if "Subsystem\t\t00000002" not in headers:
            fail("tavolin.exe is not a Windows GUI program (subsystem 2)")
        if ".debug_" in headers:
            fail("tavolin.exe is not stripped")
        print(f"tavolin.exe: {os.path.getsize(program)} bytes, stripped")

        ran = subprocess.run([wine_run, starter, windows_path(program)],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=120)
        sys.stdout.write(ran.stdout)
        sys.stderr.write(ran.stderr)
        if ran.returncode != 0:
            fail(f"the unpacked tavolin.exe did not start and close cleanly ({ran.returncode})")


if __name__ == "__main__":
    main()
