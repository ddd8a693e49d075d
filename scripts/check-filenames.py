#!/usr/bin/env python3
"""Fails when a file or folder name passes through the code page of the engine's texts.

File names are the system's bytes (platform/FileName.h: PathToQ, PathFromQ, PathFromText,
PathToText). The code-page conversions (FromCp1252, ToCp1252 and the local Q() shorthands built on
them) turn every character the code page lacks into "?", so a statement that hands a converted
text to a file call, or converts a name a file call gave, loses the user's file.

Each statement (lines joined up to its ";" or "{") of src/, app/ and tools/ is checked for:
  - a file call (QFile, QDir, QFileInfo, QSaveFile, dialogs, fopen, open, ...) given a converted text;
  - a name from the system (a dialog's result, a QFileInfo's or QDir's path, the program's folder)
    converted into the code page.
A statement that is right as it stands (a converted text that is no file name) carries the comment
"// not a file name" on one of its lines.
  usage: scripts/check-filenames.py [project folder]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)

CONVERT_TO_Q = r"(?:\bFromCp1252\s*\(|(?<![\w.>:])Q\s*\()"
CONVERT_FROM_Q = r"\bToCp1252\s*\("
FILE_CALLS = (
    r"\b(?:QFile|QDir|QFileInfo|QSaveFile|QTemporaryFile|QLockFile|QLibrary|QPluginLoader|QImageReader|"
    r"QImageWriter|QDirIterator|QSettings|QPdfWriter|QMovie)\b\s*(?:\w+\s*)?[({]"
    r"|\b(?:QFile|QFileInfo|QDir)::\w+\s*\("
    r"|\bQUrl::fromLocalFile\s*\("
    r"|\bQFileDialog::\w+\s*\("
    r"|(?:\.|->)(?:setFileName|setPath|setOutputFileName|setDirectory|selectFile|setSource|setMedia|load|save|"
    r"mkpath|mkdir|rmdir|remove|rename|copy|link|exists|entryList|entryInfoList|filePath|absoluteFilePath|"
    r"cd|setFile)\s*\("
    r"|(?:(?<![\w.>:])|(?<=::))(?:fopen|open|openat|stat|lstat|access|unlink|rename|mkdir|opendir|realpath|dlopen|"
    r"execv|execvp|posix_spawn|posix_spawnp)\s*\("
)
SYSTEM_NAMES = (
    r"(?:\.|->)(?:filePath|absoluteFilePath|canonicalFilePath|absolutePath|canonicalPath|path|fileName|"
    r"baseName|completeBaseName|dirName|symLinkTarget|readLink|currentPath|selectedFiles|homePath|tempPath)\s*\("
    r"|\bQ(?:File|Dir|FileInfo)::\w+\s*\("
    r"|\bQFileDialog::\w+\s*\("
    r"|\bQCoreApplication::application(?:DirPath|FilePath)\s*\("
    r"|\bQStandardPaths::\w+\s*\("
    r"|\bQDir::(?:cleanPath|toNativeSeparators|fromNativeSeparators)\s*\("
)


def statements(text):
    """(first line number, statement text) of each statement, comments kept for the marker."""
    start, buf, depth_line = 1, [], 1
    for number, line in enumerate(text.splitlines(), 1):
        if not buf:
            start = number
        buf.append(line)
        code = line.split("//", 1)[0].rstrip()
        if code.endswith((";", "{", "}")) or code.lstrip().startswith("#") or not code.strip():
            yield start, "\n".join(buf)
            buf = []
    if buf:
        yield start, "\n".join(buf)


def inner(text, match_end):
    """The argument text of the call whose "(" ends at match_end."""
    depth, i = 1, match_end
    while i < len(text) and depth:
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        i += 1
    return text[match_end:i - 1]


def faults(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, stmt in statements(text):
        if "not a file name" in stmt:
            continue
        code = "\n".join(l.split("//", 1)[0] for l in stmt.splitlines())
        if re.search(FILE_CALLS, code) and re.search(CONVERT_TO_Q, code):
            # the converted text goes into the file call's arguments
            for call in re.finditer(FILE_CALLS, code):
                if call.group(0).endswith(("(", "{")) and re.search(CONVERT_TO_Q, inner(code, call.end())):
                    yield number, "a converted text names a file"
                    break
        for conv in re.finditer(CONVERT_FROM_Q, code):
            if re.search(SYSTEM_NAMES, inner(code, conv.end())):
                yield number, "a file name is converted into the code page"
                break


def main():
    bad = []
    for top in ("src", "app", "tools"):
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                for number, why in faults(path):
                    bad.append(f"{path.relative_to(ROOT)}:{number}: {why}")
    if bad:
        print("check-filenames: file names through the code page (use platform/FileName.h):", file=sys.stderr)
        print("\n".join(bad), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
