#!/usr/bin/env bash
# scripts/check-filenames.py on a copy of the sources: the tree as it is passes; each way of
# handing a file call a code-page text, or of turning a name the system gave into one, fails and
# names the file and line; the marker of a text that is no file name lets its statement pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

fresh() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -r "$root/src" "$root/app" "$root/tools" "$scratch/tree/"
}

fresh
python3 "$root/scripts/check-filenames.py" "$scratch/tree" > "$scratch/out" 2>&1 || { cat "$scratch/out"; fail "the tree as it is"; }

# line appended to src/core/files/ProjectFile.cpp | passes (1) or fails (0)
cases=(
  '0|void f1(const std::string& n) { QFile file(FromCp1252(n)); }'
  '0|void f2(const std::string& n) { QFileInfo::exists(FromCp1252(n + "x")); }'
  '0|void f3(const std::string& n) {
    const bool ok = QDir().mkpath(
        FromCp1252(n));
}'
  '0|void f4(const std::string& n) { int fd = ::open(FromCp1252(n).toLocal8Bit().constData(), 0); }'
  '0|std::string f5(QWidget* w) { return ToCp1252(QFileDialog::getSaveFileName(w)); }'
  '0|std::string f6(const QFileInfo& i) { return ToCp1252(i.absoluteFilePath()); }'
  '0|std::string f7() { return ToCp1252(QCoreApplication::applicationDirPath()) + "/"; }'
  '0|void f8(QFile& f, const std::string& n) { f.setFileName(Q(n)); }'
  '1|void f9(const std::string& n) { QFile file(PathToQ(n)); }'
  '1|std::string f10(const QFileInfo& i) { return PathFromQ(i.absoluteFilePath()); }'
  '1|void f11(QLabel* l, const std::string& c) { l->setText(FromCp1252(c)); }'
  '1|std::string f12(const QFileInfo& i) { return ToCp1252(i.fileName()); }  // not a file name'
)
for c in "${cases[@]}"; do
  want=${c%%|*}
  line=${c#*|}
  fresh
  printf '%s\n' "$line" >> "$scratch/tree/src/core/files/ProjectFile.cpp"
  if python3 "$root/scripts/check-filenames.py" "$scratch/tree" > "$scratch/out" 2>&1; then
    [ "$want" = 1 ] || fail "passed: $line"
  else
    [ "$want" = 0 ] || { cat "$scratch/out"; fail "refused: $line"; }
    grep -q 'src/core/files/ProjectFile.cpp:[0-9]' "$scratch/out" || { cat "$scratch/out"; fail "no place named: $line"; }
  fi
done
echo "check-filenames: all cases as expected"
